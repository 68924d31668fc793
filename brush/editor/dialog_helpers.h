#pragma once
// Small helpers of the application's dialogs.

class QWidget;

// Removes the context-help button from the window's title bar.
void removeHelpButton(QWidget* widget);
// Moves the window so that its frame is centred on the other widget's frame (on the primary screen's
// available area when other is null).
void moveToCenterOf(QWidget* widget, QWidget* other);
