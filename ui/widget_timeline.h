#pragma once
// The animation timeline strip below the document area, shown and hidden by the View menu's timeline
// command. An empty strip until the animation panel fills it.

#include <QWidget>

class WidgetTimeline : public QWidget {
public:
    explicit WidgetTimeline(QWidget* parent = nullptr) : QWidget(parent) { setObjectName(QStringLiteral("Timeline")); }
};
