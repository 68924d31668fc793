/*
 * Keeps a table from action to icon file and resolves each file through a theme-aware selector.
 * newIconAction creates an action and registers it with the shared manager; updateUIIcons later
 * walks the same table to load the icons again. Tinting works on pixels directly and does not
 * touch the table.
 */
#include "ui/icon_manager.h"

#include <QAction>
#include <QStringList>

#include "core/image/image.h"
#include "core/util/display_scale.h"
#include "ui/panels/panel_drawing.h"

namespace {

QString ScaledIconName(const QString& iconName, bool allowDouble)
{
    return allowDouble && GetDpiScale() >= 2.0 ? iconName + QStringLiteral("_x2") : iconName;
}

}  // namespace

UIIconManager::UIIconManager(const QString& theme, QObject* parent) : QObject(parent), m_theme(theme)
{
    m_selector.setExtraSelectors(QStringList{theme});
}

QString UIIconManager::selectPath(const QString& file) const { return m_selector.select(file); }

void UIIconManager::registerAction(QAction* action, const QString& iconName)
{
    if (!action)
        return;
    const QString file = iconName + QStringLiteral(".png");
    // The unique connection keeps a second registration of the same action from connecting the
    // slot twice. The slot removes the entry, so updateIcons never reaches a destroyed action.
    connect(action, &QObject::destroyed, this, &UIIconManager::onActionDestroyed, Qt::UniqueConnection);
    m_iconFiles.insert(action, file);
    action->setIcon(QIcon(selectPath(file)));
}

void UIIconManager::updateIcons(const QString& theme)
{
    m_theme = theme;
    // The selector must have the new theme before the loop, since selectPath resolves against it.
    m_selector.setExtraSelectors(QStringList{theme});
    for (auto it = m_iconFiles.cbegin(); it != m_iconFiles.cend(); ++it)
        static_cast<QAction*>(it.key())->setIcon(QIcon(selectPath(it.value())));
}

void UIIconManager::onActionDestroyed(QObject* action) { m_iconFiles.remove(action); }

UIIconManager& uiIconManager()
{
    static UIIconManager manager{QString()};
    return manager;
}

void updateUIIcons(const QString& theme) { uiIconManager().updateIcons(theme); }

QAction* newIconAction(const QString& iconName, const QString& text, QObject* parent, bool allowDouble)
{
    auto* action = new QAction(text, parent);
    uiIconManager().registerAction(action, ScaledIconName(iconName, allowDouble));
    return action;
}

// This goes past the selector and the table, so the icon does not follow a later theme change.
QIcon loadIcon(const QString& iconName) { return QIcon(ScaledIconName(iconName, true) + QStringLiteral(".png")); }

void tintIcon(koru::CImage32& image) { tintIcon(image, isDarkStyle()); }

void tintIcon(koru::CImage32& image, bool dark)
{
    const uint32_t grey = dark ? 220u : 128u;
    // The grey is repeated in the three low bytes: 220 gives 0x00DCDCDC and 128 gives 0x00808080.
    // The mask below keeps the top byte, the alpha.
    const uint32_t rgb = grey << 16 | grey << 8 | grey;
    for (int y = 0; y < image.Height(); ++y) {
        uint32_t* row = image.PixelAddress(0, y);
        if (!row)
            continue;
        for (int x = 0, w = image.Width(); x < w; ++x)
            row[x] = (row[x] & 0xFF000000u) | rgb;
    }
}

void disableTabletPenFeedback(QWidget*) {}
