#pragma once
// Images to and from the system clipboard for the commands of the user interface. The writers go through
// the installed clipboard (core/util/system_clipboard.h: CQtClipboard in the program), so each fails only
// when there is none; the readers ask the running application's QClipboard (see CQtClipboard for the
// formats).

#include "core/image/image.h"
#include "core/tile/tiled_image.h"
#include "core/util/system_clipboard.h"  // isClipboardImage

// The clipboard's mime data holds text.
bool isClipboardText();

// The clipboard's picture into the image of its depth: depth 32 into image32, 1 into image1, every other
// picture as 8-bit ink into image8. False when there is no picture (or it cannot be read into its image).
bool readClipboardImage(koru::CImage32& image32, koru::CImage8& image8, koru::CImage1& image1, int& depth);
// As readClipboardImage, with 8- and 1-bit pictures turned into image32 (ink as the alpha of black; set bits
// opaque black on transparent). depth tells what the clipboard held.
bool pasteClipboardToImage32(koru::CImage32& image32, int& depth);

inline bool copyTile32ToClipboard(const koru::CImageTile32& image) { return SetClipboardImage32(image); }
inline bool copyTile8ToClipboard(const koru::CImageTile8& image) { return SetClipboardImage8(image); }
inline bool copyTile1ToClipboard(const koru::CImageTile1& image) { return SetClipboardImage1(image); }
// The mask's high bytes, written as 8-bit ink.
inline bool copyTile16ToClipboard(const koru::CImageTile16& image) { return SetClipboardImage16(image); }
