// Tests of the keycon pictures: boxes and outlines at their coordinates in both states, the
// key keycon widths and cap places, dark and light key caps with their labels, the printer's
// three states, the pop-up keycon placement, and the reviewed gallery sheet.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/screen_fixture.h"
#include "ui/drawing.h"
#include "ui/keycons.h"

namespace {

class KeyconTest : public ScreenTest {
 protected:
  static void ClearPage() { std::memset(platform::page(0).pixel, 0, sizeof(platform::Page::pixel)); }

  // The smallest rectangle holding every pixel that is not black.
  struct Bounds {
    int x1 = 9999, y1 = 9999, x2 = -1, y2 = -1;
  };
  static Bounds InkBounds() {
    Bounds bounds;
    for (int y = 0; y < platform::kScreenHeight; ++y) {
      for (int x = 0; x < platform::kScreenWidth; ++x) {
        if (pixel(x, y) == 0) continue;
        bounds.x1 = std::min(bounds.x1, x);
        bounds.y1 = std::min(bounds.y1, y);
        bounds.x2 = std::max(bounds.x2, x);
        bounds.y2 = std::max(bounds.y2, y);
      }
    }
    return bounds;
  }

  // A screen left with a dotted line style and a dithered fill, which keycons must not inherit.
  static void DottedAndDithered() {
    platform::set_line_style(0x9999);
    platform::set_fill_mask(shared_state.fill_pattern);
  }
};

struct Sample {
  int dx;
  int dy;
  int normal;
  int highlighted;
};

struct BoxCase {
  const char* name;
  void (*draw)(int, int, int);
  int outline_normal;
  int outline_highlighted;
  int fill_normal;
  int fill_highlighted;
  int right;  // the box's right edge, x + 40 (the calendar's fill is 41 wide)
  std::vector<Sample> picture;
};

TEST_F(KeyconTest, PictureKeyconsHaveTheirBoxOutlinesAndColoursInBothStates) {
  const BoxCase cases[] = {
      {"tickler", DrawTicklerKeycon, 5, 4, 3, 5, 40,
       {{18, 13, 6, 13}, {20, 5, 14, 6}, {20, 24, 6, 13}}},
      {"calendar", DrawCalendarKeycon, 5, 4, 3, 12, 41,
       {{4, 4, 15, 7}, {6, 11, 4, 4}, {36, 23, 4, 4}, {8, 15, 5, 5}, {5, 5, 12, 12}}},
      {"phone", DrawPhoneKeycon, 5, 4, 13, 1, 40,
       {{9, 22, 7, 4}, {15, 11, 15, 11}, {21, 21, 15, 11}, {6, 7, 5, 7}}},
      {"mouse help", DrawMouseHelpKeycon, 5, 13, 13, 5, 40, {{20, 24, 15, 7}, {8, 8, 5, 4}}},
      {"help", DrawHelpKeycon, 5, 5, 3, 9, 40, {{12, 7, 15, 5}, {11, 5, 7, 7}}},
  };
  for (const BoxCase& c : cases) {
    for (int state : {kKeyconNormal, kKeyconHighlighted}) {
      SCOPED_TRACE(std::string(c.name) + " state " + std::to_string(state));
      const bool lit = state == kKeyconHighlighted;
      ClearPage();
      DottedAndDithered();
      c.draw(state, 100, 60);
      const int outline = lit ? c.outline_highlighted : c.outline_normal;
      EXPECT_TRUE(OutlineIs(100, 60, 140, 88, outline));
      EXPECT_TRUE(OutlineIs(101, 61, 139, 87, outline));
      EXPECT_EQ(pixel(102, 62), lit ? c.fill_highlighted : c.fill_normal);
      EXPECT_EQ(pixel(138, 86), lit ? c.fill_highlighted : c.fill_normal);
      for (const Sample& sample : c.picture) {
        EXPECT_EQ(pixel(100 + sample.dx, 60 + sample.dy), lit ? sample.highlighted : sample.normal)
            << "at +" << sample.dx << ",+" << sample.dy;
      }
      const Bounds bounds = InkBounds();
      EXPECT_EQ(bounds.x1, 100);
      EXPECT_EQ(bounds.y1, 60);
      EXPECT_EQ(bounds.x2, 100 + c.right);
      EXPECT_EQ(bounds.y2, 88);
    }
  }
}

TEST_F(KeyconTest, MouseHelpKeyconSaysOffOrOn) {
  // "M" and "H" on the buttons and "OFF" (ink on white) or "ON" (white on grey) on the body;
  // nothing else in those places but the text and the body colour.
  struct Case {
    int state;
    int body;
    int letters;
    int word;
    int word_x1;
    int word_x2;
  };
  const Case cases[] = {{kKeyconNormal, 15, 4, 5, 113, 130}, {kKeyconHighlighted, 7, 15, 15, 115, 126}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    ClearPage();
    DrawMouseHelpKeycon(c.state, 100, 60);
    for (int left : {112, 124}) {
      const int letter = CountColor(left, 65, left + 4, 71, c.letters);
      EXPECT_GT(letter, 0);
      EXPECT_EQ(letter + CountColor(left, 65, left + 4, 71, c.body), 5 * 7);
    }
    const int word = CountColor(c.word_x1, 76, c.word_x2, 82, c.word);
    EXPECT_GT(word, 0);
    EXPECT_EQ(word + CountColor(c.word_x1, 76, c.word_x2, 82, c.body),
              (c.word_x2 - c.word_x1 + 1) * 7);
  }
}

TEST_F(KeyconTest, KeyKeyconWidthCapPlaceAndLookFollowTheCode) {
  struct Case {
    int code;
    int width;
    int cap_dx;
    bool highlighted;
    bool dark_cap;
  };
  const Case cases[] = {
      {5, 40, 11, false, false},   {10, 40, 11, true, true},    {15, 40, 11, false, false},
      {17, 40, 11, true, true},    {25, 40, 11, false, false},  {27, 40, 11, true, true},
      {30, 80, 31, false, false},  {32, 80, 31, true, true},    {42, 80, 31, true, true},
      {99, 80, 31, false, false},  {100, 90, 36, false, false}, {102, 90, 36, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ClearPage();
    DottedAndDithered();
    DrawKeyKeycon(c.code, 100, 60);
    const int fill = c.highlighted ? 13 : 15;
    EXPECT_TRUE(OutlineIs(100, 60, 100 + c.width, 88, 5));
    EXPECT_TRUE(OutlineIs(101, 61, 99 + c.width, 87, 5));
    EXPECT_EQ(pixel(102, 62), fill);
    EXPECT_EQ(pixel(98 + c.width, 86), fill);
    EXPECT_EQ(InkBounds().x2, 100 + c.width);
    // The cap's grey top edge runs from its x to x + 17 at y + 5, the box's fill either side.
    const int cap_x = 100 + c.cap_dx;
    EXPECT_TRUE(RectangleIs(cap_x, 65, cap_x + 17, 65, 7));
    EXPECT_EQ(pixel(cap_x - 1, 65), fill);
    EXPECT_EQ(pixel(cap_x + 18, 65), fill);
    EXPECT_EQ(pixel(cap_x + 1, 67), c.dark_cap ? 5 : 15);
  }
}

TEST_F(KeyconTest, KeyCapsAreDarkOrLightWithTheirLabel) {
  // Each cap equals the same-coloured blank cap with the expected label drawn on it.
  struct Case {
    int code;
    int blank;  // a code of the same look without a label
    const char* label;
    int dx;
    int dy;
    int space;  // 0: the "?" in the body style
    int color;
  };
  const Case cases[] = {
      {0, 11, "OFF", 1, 4, 6, 5},    {9, 2, "ON", 3, 4, 7, 15},     {15, 11, "F5", 4, 4, 6, 5},
      {17, 2, "F5", 4, 4, 6, 15},    {20, 11, "F11", 2, 4, 5, 5},   {22, 2, "F11", 2, 4, 5, 15},
      {25, 11, "F12", 2, 4, 5, 5},   {27, 2, "F12", 2, 4, 5, 15},   {30, 11, "F6", 4, 4, 5, 5},
      {32, 2, "F6", 4, 4, 5, 15},    {40, 11, "F9", 4, 4, 5, 5},    {42, 2, "F9", 4, 4, 5, 15},
      {100, 11, "F6", 4, 4, 5, 5},   {102, 2, "F6", 4, 4, 5, 15},   {1, 11, "?", 5, 1, 0, 4},
      {8, 2, "?", 5, 1, 0, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ClearPage();
    DrawKeyCap(c.code, 100, 60);
    const auto drawn = SavePage();
    ClearPage();
    DrawKeyCap(c.blank, 100, 60);
    if (c.space == 0) {
      SetBodyStyle(c.color);
    } else {
      SetKeyLabelStyle(c.color, c.space);
    }
    platform::draw_text(100 + c.dx, 60 + c.dy, c.label);
    EXPECT_TRUE(PageUnchanged(drawn));
  }
}

TEST_F(KeyconTest, KeyCapShapeIsTheSameForDarkAndLightCaps) {
  for (int code : {2, 11}) {
    SCOPED_TRACE(code);
    ClearPage();
    DrawKeyCap(code, 100, 60);
    const int face = code == 2 ? 5 : 15;
    const Bounds bounds = InkBounds();
    EXPECT_EQ(bounds.x1, 96);
    EXPECT_EQ(bounds.y1, 60);
    EXPECT_EQ(bounds.x2, 121);
    EXPECT_EQ(bounds.y2, 78);
    EXPECT_TRUE(RectangleIs(101, 62, 116, 73, face));  // top face
    EXPECT_TRUE(RectangleIs(100, 60, 117, 60, 7));     // top edge
    for (int i = 0; i <= 2; ++i) {
      EXPECT_TRUE(RectangleIs(101 - i, 74 + i, 117 + i, 74 + i, 7));  // bottom bevel
    }
    EXPECT_TRUE(RectangleIs(97, 77, 120, 78, face));  // the base below the bevel
    EXPECT_EQ(pixel(96, 70), 7);
    EXPECT_EQ(pixel(121, 70), 7);
  }
}

TEST_F(KeyconTest, PrinterIsSolidThenDitheredInEachOfItsThreeStates) {
  struct Case {
    int state;
    int solid;
    int dither;
  };
  const Case cases[] = {{kKeyconNormal, 15, 7}, {kKeyconHighlighted, 5, 7}, {kKeyconDim, 9, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    ClearPage();
    DottedAndDithered();
    const int x = 485;
    const int y = 58;
    DrawPrinterKeycon(c.state, x, y);
    // Inside the body (left of the lamp) each pixel is the dither colour where the mask has
    // a 1 bit and the solid colour elsewhere.
    for (int py = y + 1; py <= y + 8; ++py) {
      for (int px = x + 1; px <= x + 20; ++px) {
        const bool bit = (shared_state.fill_pattern[py % 8] >> (7 - px % 8)) & 1;
        ASSERT_EQ(pixel(px, py), bit ? c.dither : c.solid) << px << "," << py;
      }
    }
    EXPECT_TRUE(RectangleIs(x + 24, y + 3, x + 27, y + 4, 11));  // lamp
    EXPECT_TRUE(RectangleIs(x, y + 1, x, y + 8, 15));            // body outline
    EXPECT_TRUE(RectangleIs(x + 4, y + 15, x + 28, y + 15, 15)); // tray outline
    // The sheet: white, four lines of print, a grey edge along its top.
    EXPECT_TRUE(RectangleIs(x + 18, y - 10, x + 32, y - 10, 5));
    EXPECT_TRUE(RectangleIs(x + 15, y - 4, x + 29, y - 4, 5));
    EXPECT_TRUE(RectangleIs(x + 19, y - 9, x + 30, y - 9, 15));
    EXPECT_TRUE(RectangleIs(x + 18, y - 13, x + 36, y - 13, 7));
    const Bounds bounds = InkBounds();
    EXPECT_EQ(bounds.x1, x);
    EXPECT_EQ(bounds.y1, y - 13);
    EXPECT_EQ(bounds.x2, x + 40);
    EXPECT_EQ(bounds.y2, y + 15);
  }
}

TEST_F(KeyconTest, PopupKeyconsShowTheirPictureOrTheirKeyInTheirPlace) {
  struct Case {
    int which;
    int keycon_display;
    bool flipped;
    int state;
    void (*expected)();
  };
  const Case cases[] = {
      {0, 0, false, 5, [] { DrawTicklerKeycon(5, 25, 45); }},
      {1, 0, false, 5, [] { DrawCalendarKeycon(5, 75, 45); }},
      {2, 0, false, 5, [] { DrawPhoneKeycon(5, 125, 45); }},
      {0, 9, false, 5, [] { DrawTicklerKeycon(5, 158, 305); }},
      {1, 9, false, 10, [] { DrawCalendarKeycon(10, 300, 305); }},
      {2, 9, false, 5, [] { DrawPhoneKeycon(5, 442, 305); }},
      {0, 0, true, 5, [] { DrawKeyKeycon(25, 25, 45); }},
      {1, 0, true, 5, [] { DrawKeyKeycon(20, 75, 45); }},
      {2, 9, true, 5, [] { DrawKeyKeycon(15, 442, 305); }},
      {0, 9, true, 10, [] { DrawKeyKeycon(27, 158, 305); }},
      {1, 0, true, 10, [] { DrawKeyKeycon(22, 75, 45); }},
      {2, 0, true, 10, [] { DrawKeyKeycon(17, 125, 45); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "keycon " << c.which << " display " << c.keycon_display
                                      << " flipped " << c.flipped << " state " << c.state);
    ClearPage();
    c.expected();
    const auto expected = SavePage();
    ClearPage();
    shared_state.keycon_display = static_cast<std::int16_t>(c.keycon_display);
    keycon_shows_key()[c.which] = c.flipped ? 1 : 0;
    DrawPopupKeycon(c.which, c.state);
    EXPECT_TRUE(PageUnchanged(expected));
    keycon_shows_key()[c.which] = 0;
  }
}

TEST_F(KeyconTest, PopupKeyconsDrawAllThreeFromTheirOwnFlags) {
  keycon_shows_key()[1] = 1;
  keycon_shows_key()[3] = 1;  // the event-transfer flag is not one of these
  DrawPopupKeycons();
  const auto drawn = SavePage();
  ClearPage();
  DrawTicklerKeycon(5, 25, 45);
  DrawKeyKeycon(20, 75, 45);
  DrawPhoneKeycon(5, 125, 45);
  EXPECT_TRUE(PageUnchanged(drawn));
}

// The gallery program's sheet, compared with the reviewed picture.
TEST_F(KeyconTest, GallerySheetMatchesTheReviewedPicture) {
  const std::string program = std::string(KAVRO_BUILD_DIR) + "/kavro-gallery";
  const std::string output = std::string(KAVRO_BUILD_DIR) + "/gallery-test.png";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl(program.c_str(), program.c_str(), output.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program << " failed";
  ASSERT_TRUE(platform::read_png(output, platform::page(0))) << "cannot read " << output;
  ExpectMatchesGolden("gallery");
}

}  // namespace
