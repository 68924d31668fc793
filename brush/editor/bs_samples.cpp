/*
 * Holds the default script and the seven samples as UTF-8 Lua text and hands them out by index
 * together with their menu captions. Two parallel tables drive the lookup: the text table starts
 * with the default script, the caption table with sample 1, so their indices differ by one.
 */
#include "brush/editor/bs_samples.h"

#include "i18n/common_texts.h"

namespace {

// The raw string opens right after the parenthesis, so the text has no blank first line, and
// closes on a line of its own, which supplies the final newline.
const char kDefaultScript[] = R"lua(-- Sets one black pixel at every point of the stroke.
function main(x, y, p)
  bs_pixel_set(x, y, 0, 0, 0, 255)
  return 1
end
)lua";

// The seeding stands outside main, so it runs when the script is loaded and not at each call.
const char kSample1[] = R"lua(-- Sample 1: a round dab in a random colour at every call.
-- Each stroke seeds the generator with its number, so it repeats its own colours.
-- (The preview keeps the seed it was given.)
if not bs_preview() then
  math.randomseed(bs_count())
end

function main(x, y, p)
  local w = bs_width_max()
  local r = math.random() * 255
  local g = math.random() * 255
  local b = math.random() * 255
  bs_ellipse(x, y, w, w, 0, r, g, b, 255)
  return 1
end
)lua";

// The threshold is the sum of both half widths: after a dab of width 10, one of width 20 waits for
// a distance of 15. lastX is nil until the first dab, which is therefore never held back.
const char kSample2[] = R"lua(-- Sample 2: a red pixel at every call, and a dab each time the pen has left the last one.
lastX = nil
lastY = nil
lastW = 0

function main(x, y, p)
  bs_pixel_set(x, y, 255, 0, 0, 255)

  local w = bs_width()
  if w < 1 then w = 1 end
  if lastX ~= nil and bs_distance(x - lastX, y - lastY) < w / 2 + lastW / 2 then
    return 0
  end

  local r, g, b = bs_fore()
  bs_ellipse(x, y, w, w, 0, r, g, b, bs_opaque() * 255)
  lastX = x
  lastY = y
  lastW = w
  return 1
end
)lua";

// The polygon has two corners w / 3 to either side of the point and a tip w ahead; at w = 30 that
// is 10 and 30 times the vectors' lengths.
const char kSample3[] = R"lua(-- Sample 3: triangles pointing along the stroke.
firstDraw = true
lastX = 0
lastY = 0

function main(x, y, p)
  local w = bs_width()
  if w < 5 then w = 5 end
  if not firstDraw and bs_distance(x - lastX, y - lastY) < w then
    return 0
  end
  firstDraw = false
  lastX = x
  lastY = y

  local dx, dy = bs_dir()
  local nx, ny = bs_normal()
  bs_polygon(x + nx * w / 3, y + ny * w / 3)
  bs_polygon(x + dx * w, y + dy * w)
  bs_polygon(x - nx * w / 3, y - ny * w / 3)
  local r, g, b = bs_fore()
  bs_fill(r, g, b, 255)
  return 1
end
)lua";

// Spacing is a share of the width that shrinks for larger pens: 5 at w = 20, 3 at w = 30, about
// 8.6 at w = 120. The later test overrides the earlier one.
const char kSample4[] = R"lua(-- Sample 4: a plain pen.
function default_size()
  return 12, 0.1
end

function param1()
  if bs_lang() == "ja" then return "筆圧で不透明度", 0, 1, 0 end
  return "Opacity by Pressure", 0, 1, 0
end

bs_setmode(1)

firstDraw = true
lastX = 0
lastY = 0

function main(x, y, p)
  local w = bs_width()
  if w < 0.25 then w = 0.25 end

  local step = w / 4
  if w > 20 then step = w / 10 end
  if w > 100 then step = w / 14 end
  if not firstDraw and bs_distance(x - lastX, y - lastY) < step then
    return 0
  end
  firstDraw = false
  lastX = x
  lastY = y

  local a = bs_opaque() * 255
  if bs_param1() == 1 then a = a * p end
  bs_ellipse(x, y, w, w, 0, 0, 0, 0, a)
  return 1
end
)lua";

// Pressure is logged as a whole number: 0.5 shows as 512.
const char kSample5[] = R"lua(-- Sample 5: lines written with bs_debug_log show in the Debug Log view.
bs_setmode(1)

bs_debug_log("initializer called")
bs_debug_log("")

count = 0

function main(x, y, p)
  count = count + 1
  bs_debug_log("main called: " .. count)
  bs_debug_log("sx: " .. math.floor(x))
  bs_debug_log("sy: " .. math.floor(y))
  bs_debug_log("sp: " .. math.floor(p * 1024))
  bs_debug_log("")

  local w = bs_width_max()
  bs_ellipse(x, y, w, w, 0, 0, 0, 0, 255)
  return 1
end
)lua";

// The table is a global, so the points outlive each call of main until last reads them.
const char kSample6[] = R"lua(-- Sample 6: main only collects the points; last() fills the outline at pen up.
points = {}

function main(x, y, p)
  points[#points + 1] = { x, y }
  return 0
end

function last(x, y, p)
  for i = 1, #points do
    bs_polygon(points[i][1], points[i][2])
  end
  local r, g, b = bs_fore()
  bs_fill(r, g, b, 255)
end
)lua";

const char kSample7[] = R"lua(-- Sample 7: main at every pixel.
-- Without bs_setinterval, main is called at intervals that follow the brush size.
-- bs_setinterval(0.1) or bs_setinterval(0.01) call it more often still.
bs_setinterval(1)

count = 0

function main(x, y, p)
  bs_pixel_set(x, y, 0, 0, 0, 10)
  count = count + 1
  return 1
end

function last(x, y, p)
  bs_debug_log("count -> " .. count)
  bs_debug_log("stroke length -> " .. bs_stroke_length())
end
)lua";

// Order matters: the position is the public index, with 0 for the default script.
const char* const kTexts[kBsSampleCount + 1] = {
    kDefaultScript, kSample1, kSample2, kSample3, kSample4, kSample5, kSample6, kSample7,
};

const int kMenuIds[kBsSampleCount] = {
    kCommonBsSample1, kCommonBsSample2, kCommonBsSample3, kCommonBsSample4,
    kCommonBsSample5, kCommonBsSample6, kCommonBsSample7,
};

}  // namespace

QString BsSampleText(int index)
{
    // The upper bound is inclusive because the table has one entry more than the sample count.
    if (index < 0 || index > kBsSampleCount)
        return QString();
    return QString::fromUtf8(kTexts[index]);
}

QString BsSampleMenuText(int index)
{
    if (index < 1 || index > kBsSampleCount)
        return QString();
    // Shifted by one, as the default script has no caption: sample 7 reads entry 6.
    return trCommon(kMenuIds[index - 1]);
}
