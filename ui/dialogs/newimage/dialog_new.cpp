/*
 * Runs the new-image dialog from stored settings to a finished canvas. runNewImageDialog fills the
 * three tabs and the profile picker from the settings, shows the dialog and, once it is accepted,
 * makes a canvas whose document follows the current tab. The Finish function of that tab then
 * completes the document and stores the tab's values under the same keys that its Load function
 * reads. The document must exist before a Finish function runs, and the dialog must outlive it,
 * because the values are read straight from the tabs. The settings may be null: nothing is then
 * read or stored, and the tabs keep their own defaults.
 */
#include "ui/dialogs/newimage/dialog_new.h"

#include <QLineEdit>
#include <QSettings>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

#include "canvas/app_core.h"
#include "canvas/base/canvas_view.h"
#include "canvas/canvas_controller.h"
#include "core/util/display_scale.h"
#include "core/util/file_stream.h"
#include "core/util/file_system.h"
#include "document/animation.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_props.h"
#include "fileio/base/color_manager.h"
#include "i18n/panel_texts.h"
#include "i18n/status_texts.h"
#include "ui/canvas/canvas_prompts.h"
#include "ui/canvas/widget_canvas.h"
#include "ui/dialogs/dialog_support.h"
#include "ui/dialogs/export/frame_rate_table.h"
#include "ui/dialogs/newimage/new_image_document.h"
#include "ui/dialogs/newimage/size_units.h"
#include "ui/dialogs/newimage/widget_bg.h"
#include "ui/dialogs/newimage/widget_new_anime.h"
#include "ui/dialogs/newimage/widget_new_comic.h"
#include "ui/dialogs/newimage/widget_new_standard.h"
#include "ui/dialogs/newimage/widget_select_color_profile.h"

namespace {

constexpr CTextForwarder kText(trNewImage, 0);
// Static, so the place survives from one dialog object to the next within a run.
TDialogPlace g_newDialogPlace;

constexpr double kMinLengthText = 0.01;
constexpr double kMaxLengthText = 30000.0;

QString Key(const char* name) { return QStringLiteral("newDialog/") + QLatin1String(name); }

// The stored values of the "newDialog" group, each only when present and readable.
class CNewDialogKeys {
public:
    explicit CNewDialogKeys(QSettings* settings) : m_settings(settings) {}

    // Without settings this is an invalid QVariant, which makes each reader below return false.
    QVariant value(const char* name) const { return m_settings ? m_settings->value(Key(name)) : QVariant(); }
    // Like the other readers, leaves out untouched on failure, so the Load functions can share one
    // variable and use it only after a true result.
    bool text(const char* name, QString& out) const
    {
        const QVariant v = value(name);
        if (!v.isValid() || !v.canConvert<QString>())
            return false;
        out = v.toString();
        return true;
    }
    // An integer held within lo..hi.
    bool clamped(const char* name, int lo, int hi, int& out) const
    {
        int v = 0;
        if (!integer(name, v))
            return false;
        // An out-of-range number is pulled to the nearest limit, not rejected: a stored width of 0
        // becomes 1.
        out = std::clamp(v, lo, hi);
        return true;
    }
    // An integer that is an index of a list of count entries.
    bool index(const char* name, int count, int& out) const
    {
        int v = 0;
        // Unlike clamped, refuses an index outside the list: with count 3, a stored 3 is ignored
        // and the control keeps its entry.
        if (!integer(name, v) || v < 0 || v >= count)
            return false;
        out = v;
        return true;
    }
    // A length text of the size edits: a number within 0.01..30000 (bleed: from 0).
    bool lengthText(const char* name, QString& out, double lo = kMinLengthText) const
    {
        QString t;
        if (!text(name, t))
            return false;
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok || !std::isfinite(v) || v < lo || v > kMaxLengthText)
            return false;
        // Hands back the text as stored, not the parsed number, so the typed form such as "210.0"
        // is kept.
        out = t;
        return true;
    }
    // A resolution text within 1..2400.
    bool dpiText(const char* name, QString& out) const
    {
        QString t;
        if (!text(name, t))
            return false;
        bool ok = false;
        // Base 10 is fixed, so a text such as "0x60" fails instead of being read as hexadecimal.
        const int v = t.toInt(&ok, 10);
        if (!ok || v < kMinTypedDpi || v > kMaxTypedDpi)
            return false;
        out = t;
        return true;
    }

private:
    bool integer(const char* name, int& out) const
    {
        const QVariant v = value(name);
        if (!v.isValid())
            return false;
        bool ok = false;
        // Settings from a text file come back as strings; toInt converts them and reports text
        // that is no number or does not fit an int.
        const int i = v.toInt(&ok);
        if (!ok)
            return false;
        out = i;
        return true;
    }

    QSettings* m_settings;
};

void LoadStandard(WidgetNewStandard& tab, const CNewDialogKeys& keys, const QString& historyPath)
{
    int v = 0;
    QString t;
    if (keys.clamped("width", 1, kMaxSizePixels, v))
        tab.setWidthPixels(v);
    if (keys.clamped("height", 1, kMaxSizePixels, v))
        tab.setHeightPixels(v);
    if (keys.clamped("dpi", kMinTypedDpi, kMaxTypedDpi, v))
        tab.setResolution(v);
    if (keys.index("layer", 2, v))
        tab.setInitialLayerIndex(v);
    if (keys.index("widthUnit", 3, v))
        tab.setWidthUnit(v);
    if (keys.index("heightUnit", 3, v))
        tab.setHeightUnit(v);
    // The texts follow the pixel sizes and units, so a valid stored text is the last size value
    // the tab receives.
    if (keys.lengthText("widthStr", t))
        tab.setWidthText(t);
    if (keys.lengthText("heightStr", t))
        tab.setHeightText(t);
    if (keys.index("bgIndex", 2, v))
        tab.setStandardBackgroundIndex(v);
    // Starts as opaque white and replaces one channel per key, so a missing channel stays 255.
    // With R = 18 and G = 52 stored but no B, the result is 0xFF1234FF.
    uint32_t colour = 0xFFFFFFFF;
    if (keys.clamped("bgColorR", 0, 255, v))
        colour = (colour & 0xFF00FFFF) | (uint32_t(v) << 16);
    if (keys.clamped("bgColorG", 0, 255, v))
        colour = (colour & 0xFFFF00FF) | (uint32_t(v) << 8);
    if (keys.clamped("bgColorB", 0, 255, v))
        colour = (colour & 0xFFFFFF00) | uint32_t(v);
    // An empty path means that no history is kept on disk; FinishStandard makes the same test
    // before saving.
    if (!historyPath.isEmpty()) {
        tab.loadHistory(historyPath);
        tab.refreshHistoryList();
    }
    // Comes after the stored index was applied, because the swatch takes its background kind from
    // the tab.
    tab.swatch()->setBackground(tab.backgroundIndex(), colour);
}

void LoadComic(WidgetNewComic& tab, const CNewDialogKeys& keys)
{
    int v = 0;
    QString t;
    // The template fills the sizes before the stored texts replace them.
    if (keys.index("comicTemplate2", WidgetNewComic::kTemplateCount, v))
        tab.setTemplateIndex(v);
    if (keys.dpiText("comicDpi", t))
        tab.setResolutionText(t);
    // The bleed alone may be 0; the other lengths start at 0.01.
    if (keys.lengthText("comicNuritashi", t, 0.0))
        tab.setBleedText(t);
    if (keys.clamped("comicFrameWidth", 1, 100, v))
        tab.setFrameWidth(v);
    if (keys.index("comicBgIndex", 2, v))
        tab.setBackgroundIndex(v);
    // Both name lists must follow the order of the tab's size indices. Otherwise a text or unit
    // would load into a different size than the one FinishComic saved it from.
    const char* texts[WidgetNewComic::kSizeCount] = {"comicOuterWidth", "comicOuterHeight", "comicInnerWidth",
                                                     "comicInnerHeight"};
    const char* units[WidgetNewComic::kSizeCount] = {"comicOuterWidthUnit", "comicOuterHeightUnit",
                                                     "comicInnerWidthUnit", "comicInnerHeightUnit"};
    for (int i = 0; i < WidgetNewComic::kSizeCount; ++i)
        if (keys.lengthText(texts[i], t))
            tab.setSizeText(i, t);
    for (int i = 0; i < WidgetNewComic::kSizeCount; ++i)
        if (keys.index(units[i], 3, v))
            tab.setUnitIndex(i, v);
    // These run once all stored values are in, so that they work on the final template, texts and
    // units.
    tab.updateFrameWidthEnabled();
    tab.updateCaption();
    tab.refreshPixels();
}

void LoadAnime(WidgetNewAnime& tab, const CNewDialogKeys& keys)
{
    int v = 0;
    QString t;
    if (keys.clamped("animeWidth", 1, kMaxSizePixels, v))
        tab.setWidthPixels(v);
    if (keys.clamped("animeHeight", 1, kMaxSizePixels, v))
        tab.setHeightPixels(v);
    if (keys.clamped("animeDpi", kMinTypedDpi, kMaxTypedDpi, v))
        tab.setResolution(v);
    if (keys.index("animeWidthUnit", 3, v))
        tab.setWidthUnit(v);
    if (keys.index("animeHeightUnit", 3, v))
        tab.setHeightUnit(v);
    if (keys.lengthText("animeWidthStr", t))
        tab.setWidthText(t);
    if (keys.lengthText("animeHeightStr", t))
        tab.setHeightText(t);
    if (keys.clamped("animeFrame", 1, WidgetNewAnime::kMaxFrames, v))
        tab.setFrameCount(v);
    if (keys.clamped("animeFps", 1, 120, v))
        tab.setFrameRate(v);
    if (keys.index("animeBgIndex", 2, v))
        tab.setBackgroundIndex(v);
}

// Does nothing without settings, so the Finish functions need no test of their own.
void SetKey(QSettings* settings, const char* name, const QVariant& value)
{
    if (settings)
        settings->setValue(Key(name), value);
}

// Called after newDocument has made the page; adds profiles and background, then stores the tab.
void FinishStandard(DialogNew& dialog, CDocument& document, QSettings* settings, const QString& historyPath)
{
    WidgetNewStandard& tab = *dialog.standardTab();
    // The same limit as in runNewImageDialog, so the stored size is the one the document was asked
    // for.
    const int width = std::min(tab.widthPixels(), kMaxSizePixels);
    const int height = std::min(tab.heightPixels(), kMaxSizePixels);
    applyColorProfiles(*dialog.profilePicker(), *document.GetColorManager());
    // Index 1 is a plain colour; otherwise the document shows the checker pattern and its
    // background colour is left alone.
    const bool colour = tab.backgroundIndex() == 1;
    document.SetCheckerBg(!colour);
    if (colour)
        document.SetBgColor(tab.backgroundColor());
    SetKey(settings, "width", width);
    SetKey(settings, "height", height);
    SetKey(settings, "widthUnit", tab.widthUnit());
    SetKey(settings, "heightUnit", tab.heightUnit());
    SetKey(settings, "widthStr", tab.widthText());
    SetKey(settings, "heightStr", tab.heightText());
    SetKey(settings, "dpi", tab.resolution());
    SetKey(settings, "layer", tab.initialLayerIndex());
    SetKey(settings, "bgIndex", tab.backgroundIndex());
    // The colour keys are written only when a colour is in use, so choosing the checker pattern
    // keeps the colour stored earlier for the next run.
    if (colour) {
        const uint32_t c = document.GetBgColor();
        SetKey(settings, "bgColorR", int((c >> 16) & 0xFF));
        SetKey(settings, "bgColorG", int((c >> 8) & 0xFF));
        SetKey(settings, "bgColorB", int(c & 0xFF));
    }
    // The new entry has to be added before saving, or the file would lack the size just used.
    tab.addHistory();
    if (!historyPath.isEmpty())
        tab.saveHistory(historyPath);
}

void FinishComic(DialogNew& dialog, WidgetCanvas& canvas, QSettings* settings)
{
    WidgetNewComic& tab = *dialog.comicTab();
    // Needs the canvas's view, which is why this function takes the canvas where the other two
    // take the document.
    tab.applyToDocument(canvas.GetController()->GetView());
    applyColorProfiles(*dialog.profilePicker(), *canvas.GetController()->GetDocument()->GetColorManager());
    SetKey(settings, "comicTemplate2", tab.templateIndex());
    SetKey(settings, "comicDpi", tab.resolutionText());
    SetKey(settings, "comicNuritashi", tab.bleedText());
    SetKey(settings, "comicFrameWidth", tab.frameWidth());
    SetKey(settings, "comicBgIndex", tab.backgroundIndex());
    SetKey(settings, "comicOuterWidth", tab.sizeText(WidgetNewComic::kOuterWidth));
    SetKey(settings, "comicOuterHeight", tab.sizeText(WidgetNewComic::kOuterHeight));
    SetKey(settings, "comicInnerWidth", tab.sizeText(WidgetNewComic::kInnerWidth));
    SetKey(settings, "comicInnerHeight", tab.sizeText(WidgetNewComic::kInnerHeight));
    SetKey(settings, "comicOuterWidthUnit", tab.unitIndex(WidgetNewComic::kOuterWidth));
    SetKey(settings, "comicOuterHeightUnit", tab.unitIndex(WidgetNewComic::kOuterHeight));
    SetKey(settings, "comicInnerWidthUnit", tab.unitIndex(WidgetNewComic::kInnerWidth));
    SetKey(settings, "comicInnerHeightUnit", tab.unitIndex(WidgetNewComic::kInnerHeight));
}

void FinishAnime(DialogNew& dialog, CDocument& document, QSettings* settings)
{
    WidgetNewAnime& tab = *dialog.animeTab();
    {
        // The inner block limits the wait cursor to the making of the frames, which grows with the
        // frame count.
        CWaitCursorScope wait;
        addAnimationFrames(document, tab.frameCount(), tab.folderPerFrame());
    }
    document.SetCurrentLayer(0);
    // The frame rate is set only if the document has an animation; the rest of the page is
    // finished either way.
    if (CAnimation* animation = document.GetAnimation()) {
        animation->SetEnabled(true);
        animation->SetFps(tab.frameRate());
    }
    applyColorProfiles(*dialog.profilePicker(), *document.GetColorManager());
    // Index 0 is the checker pattern. This tab passes on no colour, so any other index shows the
    // document's own background colour.
    document.SetCheckerBg(tab.backgroundIndex() == 0);
    SetKey(settings, "animeWidth", tab.widthPixels());
    SetKey(settings, "animeHeight", tab.heightPixels());
    SetKey(settings, "animeWidthUnit", tab.widthUnit());
    SetKey(settings, "animeHeightUnit", tab.heightUnit());
    SetKey(settings, "animeWidthStr", tab.widthText());
    SetKey(settings, "animeHeightStr", tab.heightText());
    SetKey(settings, "animeDpi", tab.resolution());
    SetKey(settings, "animeFrame", tab.frameCount());
    SetKey(settings, "animeFps", tab.frameRate());
    SetKey(settings, "animeBgIndex", tab.backgroundIndex());
}

}  // namespace

// ---- DialogNew ----

DialogNew::DialogNew(QWidget* parent) : QDialog(parent)
{
    removeHelpButton(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, ScaleByDpiCeil(8));
    m_tabs = new QTabWidget(this);
    // Made without a parent: addTab hands each page to the tab widget, which then owns it.
    m_standard = new WidgetNewStandard;
    m_comic = new WidgetNewComic;
    m_anime = new WidgetNewAnime;
    m_tabs->addTab(m_standard, kText(10));
    m_tabs->addTab(m_comic, kText(11));
    m_tabs->addTab(m_anime, kText(60));
    m_picker = new WidgetSelectColorProfile(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_picker);
    addOkCancelButtons(this, layout);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    setWindowTitle(kText(2));
    m_tabIndex = 0;
}

QString DialogNew::rgbProfilePath() const { return m_picker ? m_picker->rgbProfilePath() : QString(); }
QString DialogNew::cmykProfilePath() const { return m_picker ? m_picker->cmykProfilePath() : QString(); }
// Asks the tab widget, so it follows the user's choice; m_tabIndex only tells showEvent which tab
// to open.
int DialogNew::currentTab() const { return m_tabs->currentIndex(); }

// The height of 1 is less than the content needs, so the layout's minimum decides the real height.
QSize DialogNew::sizeHint() const { return QSize(ScaleByDpiCeil(400), 1); }

void DialogNew::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    restorePlace(this, g_newDialogPlace);
    // Applied on each show; an index outside the existing tabs opens the first one.
    m_tabs->setCurrentIndex(m_tabIndex >= 0 && m_tabIndex < m_tabs->count() ? m_tabIndex : 0);
    m_standard->widthEdit()->setFocus();
    // With the whole width selected, the first typed digit replaces it.
    m_standard->widthEdit()->selectAll();
    m_standard->updateDeleteButton();
}

void DialogNew::hideEvent(QHideEvent* event)
{
    rememberPlace(this, g_newDialogPlace);
    QDialog::hideEvent(event);
}

// ---- The runner ----

void applyColorProfiles(const WidgetSelectColorProfile& picker, CColorManager& manager)
{
    // Reads one profile file whole; false for an empty path, an empty or oversized file, or a
    // failed read. The manager is then not called, so it keeps the profile it has.
    const auto load = [](const QString& path, QByteArray& bytes) {
        bytes.clear();
        if (path.isEmpty())
            return false;
        // Checked before loading so that an oversized file is not read into memory, and again on
        // the loaded buffer, since the file can change in between.
        const int64_t size = GetFileSize(path);
        if (size <= 0 || size > CColorManager::kMaxProfileBytes)
            return false;
        CFileBuffer file;
        if (!file.Load(path) || file.GetSize() <= 0 || file.GetSize() > CColorManager::kMaxProfileBytes)
            return false;
        // A deep copy, needed because the file buffer ends with this call while the bytes are used
        // after it.
        bytes = QByteArray(reinterpret_cast<const char*>(file.GetData()), int(file.GetSize()));
        return true;
    };
    QByteArray bytes;
    if (load(picker.rgbProfilePath(), bytes))
        manager.LoadRgbProfile(bytes.constData(), bytes.size());
    if (load(picker.cmykProfilePath(), bytes))
        manager.LoadCmykProfile(bytes.constData(), bytes.size());
}

void loadNewImageSettings(DialogNew& dialog, QSettings* settings, const QString& historyPath)
{
    const CNewDialogKeys keys(settings);
    int v = 0;
    QString t;
    if (keys.index("tabIndex", 3, v))
        dialog.setTabIndex(v);
    WidgetSelectColorProfile& picker = *dialog.profilePicker();
    if (keys.text("profileRGB", t))
        picker.setRgbProfilePath(t);
    if (keys.text("profileCMYK", t))
        picker.setCmykProfilePath(t);
    // The labels are refreshed after both paths are in place, whether or not either was stored.
    picker.updateProfileLabels();
    // All three tabs are filled, not just the one that opens, since the user may switch between
    // them.
    LoadStandard(*dialog.standardTab(), keys, historyPath);
    LoadComic(*dialog.comicTab(), keys);
    LoadAnime(*dialog.animeTab(), keys);
}

WidgetCanvas* runNewImageDialog(QWidget* parent, QSettings* settings, const QString& historyPath)
{
    CAppCore* core = CAppCore::Get();
    // No canvas window without a document: with every slot in use there is nothing to make.
    if (!core->HasFreeSlot())
        return nullptr;
    // Lives until the end of the function, because the tab values and profile paths are read after
    // exec returns.
    auto dialog = std::make_unique<DialogNew>(parent);
    loadNewImageSettings(*dialog, settings, historyPath);
    // Cancelling leaves here, before any key is written, so the stored settings stay as they were.
    if (CanvasPrompts().exec(dialog.get()) != QDialog::Accepted)
        return nullptr;

    auto canvas = std::make_unique<WidgetCanvas>(core, nullptr, parent);
    // The unique_ptr deletes a canvas that did not become ready; nothing has been stored by then
    // either.
    if (!canvas->IsReady())
        return nullptr;
    const int tab = dialog->currentTab();
    SetKey(settings, "tabIndex", tab);
    // Each branch makes the document first and finishes it second. An index that is neither comic
    // nor anime is treated as the standard tab.
    if (tab == DialogNew::kTabComic) {
        WidgetNewComic& comic = *dialog->comicTab();
        canvas->newDocument(std::min(comic.canvasWidth(), kMaxSizePixels),
                            std::min(comic.canvasHeight(), kMaxSizePixels), comic.resolution(), kLayer32bpp);
        FinishComic(*dialog, *canvas, settings);
    } else if (tab == DialogNew::kTabAnime) {
        WidgetNewAnime& anime = *dialog->animeTab();
        canvas->newDocument(anime.widthPixels(), anime.heightPixels(), anime.resolution(), kLayer32bpp);
        FinishAnime(*dialog, *canvas->GetController()->GetDocument(), settings);
    } else {
        WidgetNewStandard& standard = *dialog->standardTab();
        // Only the standard tab offers a choice of first layer: index 1 gives 8 bits per pixel,
        // otherwise 32.
        canvas->newDocument(std::min(standard.widthPixels(), kMaxSizePixels),
                            std::min(standard.heightPixels(), kMaxSizePixels), standard.resolution(),
                            standard.initialLayerIndex() == 1 ? kLayer8bpp : kLayer32bpp);
        FinishStandard(*dialog, *canvas->GetController()->GetDocument(), settings, historyPath);
    }
    // The chosen paths are stored even if a file could not be loaded, so the picker shows them
    // again next time.
    SetKey(settings, "profileRGB", dialog->rgbProfilePath());
    SetKey(settings, "profileCMYK", dialog->cmykProfilePath());
    // The page's layers, background and profiles reach the view.
    canvas->GetController()->RefreshView();
    canvas->update();
    // The caller takes the canvas over; null from the earlier exits means that no slot was free,
    // the user cancelled or the canvas was not ready.
    return canvas.release();
}
