/*
 * Reads text presence and pictures from the system clipboard for the user interface. Mime data
 * comes from the running application's clipboard, the helpers of qt_clipboard reduce its picture
 * to depth 32, 8 or 1, and the copy into the core image of that depth follows. The paste function
 * builds on that reader and widens ink and bits to 32 bits.
 */
#include "app/clipboard_exchange.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include "app/interface_helpers.h"
#include "app/qt_clipboard.h"
#include "core/tile/tiled_blit.h"

namespace {

const QMimeData* ExchangeMimeData()
{
    // Qt's clipboard needs a QGuiApplication; without one the callers get null and report nothing
    // to read.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

}  // namespace

bool isClipboardText()
{
    const QMimeData* data = ExchangeMimeData();
    return data && data->hasText();
}

bool readClipboardImage(koru::CImage32& image32, koru::CImage8& image8, koru::CImage1& image1, int& depth)
{
    const QMimeData* data = ExchangeMimeData();
    if (!ClipboardHasPicture(data))
        return false;
    QImage picture;
    const int d = PrepareClipboardPicture(ClipboardPictureOf(data), picture);
    // A depth of 0 fails all three branches, and depth then keeps the caller's value.
    const bool ok = (d == 32 && copyQImageToImage32(picture, image32)) || (d == 8 && copyQImageToImage8(picture, image8)) ||
                    (d == 1 && copyQImageToImage1(picture, image1));
    if (ok)
        depth = d;
    return ok;
}

bool pasteClipboardToImage32(koru::CImage32& image32, int& depth)
{
    koru::CImage8 image8;
    koru::CImage1 image1;
    int d = 0;
    if (!readClipboardImage(image32, image8, image1, d))
        return false;
    // Depth 32 needs no step here: the reader has already filled image32.
    if (d == 8) {
        if (!image32.Resize(image8.Width(), image8.Height()))
            return false;
        koru::BlitImage8To32(image32, image8);
    } else if (d == 1) {
        if (!image32.Resize(image1.Width(), image1.Height()))
            return false;
        image32.Fill(0u);
        koru::BlitImage1To32(image32, image1);
    }
    depth = d;
    return true;
}
