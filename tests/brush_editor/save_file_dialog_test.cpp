/*
 * Checks the two string functions that complete a file name on saving: filterExtension takes an
 * extension out of a dialog filter, and withExtension adds one to a path. Both work on text alone,
 * so no QApplication is needed.
 */
#include <gtest/gtest.h>

#include "brush/editor/save_file_dialog.h"

// The chosen filter's extension goes onto a file name without a dot, wherever the folders' dots are.
TEST(SaveFileDialog, TheFiltersExtensionForANameWithout)
{
    // The first pattern decides, so the JPEG filter gives jpg. Only the form *.ext counts: * and
    // notes*.txt give nothing.
    const struct {
        const char* filter;
        const char* extension;
    } filters[] = {{"PNG (*.png)", "png"},
                   {"JPEG (*.jpg *.jpeg *.jpe)", "jpg"},
                   {"Inkthistle Brush Format (*.kvb)", "kvb"},
                   {"Animated GIF (*.gif)", "gif"},
                   {"All (*)", ""},
                   {"Text (notes*.txt)", ""},
                   {"", ""}};
    for (const auto& c : filters)
        EXPECT_EQ(filterExtension(QString::fromLatin1(c.filter)), QString::fromLatin1(c.extension)) << c.filter;

    // Only the part after the last slash or backslash is searched for a dot, so u.v does not
    // matter while .config stays as it is.
    const struct {
        const char* path;
        const char* ext;
        const char* result;
    } paths[] = {{"/home/u/Untitled", "png", "/home/u/Untitled.png"},
                 {"/home/u.v/my.folder/picture", "png", "/home/u.v/my.folder/picture.png"},
                 {"C:\\u.v\\picture", "jpg", "C:\\u.v\\picture.jpg"},
                 {"/home/u/picture.jpg", "png", "/home/u/picture.jpg"},
                 {"/home/u/.config", "png", "/home/u/.config"},
                 {"/home/u/", "png", "/home/u/"},
                 {"/home/u/picture", "", "/home/u/picture"}};
    for (const auto& c : paths)
        EXPECT_EQ(withExtension(QString::fromLatin1(c.path), QString::fromLatin1(c.ext)), QString::fromLatin1(c.result))
            << c.path;
}
