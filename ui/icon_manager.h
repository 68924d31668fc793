#pragma once
// Icons of the interface by theme: every icon action is registered with the one icon manager, which looks
// its file up through a file selector whose extra selector is the theme name (a "+theme" folder beside the
// file; the plain file where there is none), and sets the icons again when the theme changes.

#include <QFileSelector>
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QString>

class QAction;
class QWidget;

namespace koru {
class CImage32;
}

class UIIconManager : public QObject {
    Q_OBJECT
public:
    explicit UIIconManager(const QString& theme = QString(), QObject* parent = nullptr);

    // Records the action under iconName + ".png" (replacing an earlier entry) and sets its icon now.
    void registerAction(QAction* action, const QString& iconName);
    // The path a file name has under the current theme.
    QString selectPath(const QString& file) const;
    QString theme() const { return m_theme; }
    int registeredCount() const { return m_iconFiles.size(); }

public slots:
    // Switches the theme and sets every recorded action's icon again.
    void updateIcons(const QString& theme);

private slots:
    void onActionDestroyed(QObject* action);

private:
    QFileSelector m_selector;
    QString m_theme;
    // By the action as a QObject: a destroyed action is only ever a key.
    QHash<QObject*, QString> m_iconFiles;
};

// The process's icon manager, made with an empty theme on first use and destroyed at exit.
UIIconManager& uiIconManager();
void updateUIIcons(const QString& theme);

// A new action (text, parent) whose icon the icon manager keeps: iconName, or iconName + "_x2" when
// allowDouble and the display scale is 2 or more. Icon names are resource paths without extension.
QAction* newIconAction(const QString& iconName, const QString& text, QObject* parent, bool allowDouble = false);
// The icon of iconName (+ "_x2" at a display scale of 2 or more) + ".png", not registered.
QIcon loadIcon(const QString& iconName);
// Blue, green and red of every pixel set to 220 in a dark style, else 128; alpha kept.
void tintIcon(koru::CImage32& image);
void tintIcon(koru::CImage32& image, bool dark);
// The pen-feedback property of a window: there is no such property on this platform.
void disableTabletPenFeedback(QWidget* window);
