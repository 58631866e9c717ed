// Frame composition and cards: ring, zoom, glide and title-card numbers, caption layout, and what the
// composed frames look like (written as PNG files when TELVAR_RECORD_PICTURES names a folder).
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "figures/document.h"
#include "window/png_file.h"
#include "record/narration_speech.h"
#include "record/record_cards.h"
#include "record/record_compose.h"
#include "record/recording.h"
#include "said_by_child.h"

namespace telvar::desktop {
namespace {

// A window picture of two colours, so zoom and rings show against it.
RecordPicture window_picture(std::uint32_t width, std::uint32_t height) {
  RecordPicture picture{std::vector<std::uint8_t>(std::size_t{width} * height * 4), width, height};
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &picture.rgba[(std::size_t{y} * width + x) * 4];
      const bool band = (x / 40 + y / 40) % 2 == 0;
      p[0] = band ? 230 : 180, p[1] = band ? 232 : 190, p[2] = band ? 240 : 210, p[3] = 255;
    }
  return picture;
}

Recording recording_of(std::uint32_t width, std::uint32_t height) {
  auto recording = record_start(RecordStartSettings{"", 30}, false, window_picture(width, height));
  EXPECT_TRUE(recording);
  return std::move(*recording);
}

// Looking at frames: the last frame written, saved when the variable names a folder.
void keep_picture(const Recording& recording, const std::string& name) {
  const char* folder = std::getenv("TELVAR_RECORD_PICTURES");
  if (folder == nullptr || !recording.last_frame) return;
  ASSERT_TRUE(action_write_png(std::filesystem::path(folder) / name, recording.width, recording.height,
                               recording.last_frame->pixels));
}

TEST(RecordingCompose, HighlightRingFadesInOverItsFirstFrames) {
  Recording r = recording_of(64, 36);
  ASSERT_TRUE(record_highlight(r, {0.2f, 0.2f, 0.3f, 0.3f}, 1.5f));
  EXPECT_EQ(r.frames, 45u);
  EXPECT_EQ(record_ring_opacity(r, 0), 0.0f);
  EXPECT_EQ(record_ring_opacity(r, 1), 1.0f / 8);
  EXPECT_EQ(record_ring_opacity(r, 44), 1.0f / 8);
  EXPECT_EQ(record_ring_opacity(r, 45), std::nullopt);
  // The ring's middle frames are all one frame.
  EXPECT_EQ(r.distinct_frames, 8u + 8u);
}

TEST(RecordingCompose, ZoomTargetsAreSquaresOfAtLeastAThird) {
  const RecordRect narrow = record_zoom_target(RecordRect{0.5f, 0.5f, 0.1f, 0.05f});
  EXPECT_FLOAT_EQ(narrow[2], 0.32f);
  EXPECT_FLOAT_EQ(narrow[0], 0.55f - 0.16f);
  EXPECT_EQ(record_zoom_target(RecordRect{0.05f, 0, 0.9f, 0.1f}), (RecordRect{0, 0, 1, 1}));
  EXPECT_EQ(record_zoom_target(std::nullopt), (RecordRect{0, 0, 1, 1}));
  Recording r = recording_of(64, 36);
  ASSERT_TRUE(record_zoom(r, RecordRect{0.1f, 0.1f, 0.2f, 0.2f}, 0));
  EXPECT_EQ(r.frames, 1u);
  EXPECT_EQ(r.view, record_zoom_target(RecordRect{0.1f, 0.1f, 0.2f, 0.2f}));
}

TEST(RecordingCompose, PointerGlideThenClick) {
  Recording r = recording_of(64, 36);
  ASSERT_TRUE(record_pointer_glide(r, {0.1f, 0.1f, 0.2f, 0.1f}, false));
  EXPECT_EQ(r.frames, 21u + 11u);
  ASSERT_TRUE(r.highlight);
  EXPECT_EQ(r.highlight->start_frame, 10u);
  EXPECT_EQ(r.highlight->end_frame, 63u);
  ASSERT_TRUE(r.pointer);
  EXPECT_FLOAT_EQ((*r.pointer)[0], 0.2f);
  EXPECT_FLOAT_EQ((*r.pointer)[1], 0.15f);
  ASSERT_TRUE(r.click);
  EXPECT_EQ(r.click->start_frame, 21u);
  // Without the pointer shown its position still makes frames differ.
  EXPECT_NE(record_frame_key(r), "");
}

TEST(RecordingCards, CaptionLayoutScalesWithTheFrame) {
  const CaptionLayout at720 = card_caption_layout(720);
  EXPECT_EQ(at720.font, 23);
  EXPECT_EQ(at720.margin_x, 20);
  EXPECT_EQ(at720.margin_y, 12);
  EXPECT_EQ(at720.line_height, 30);
  EXPECT_EQ(fig_xml_escape("a & <b> \"c\" it's"), "a &amp; &lt;b&gt; &quot;c&quot; it's");
  EXPECT_FLOAT_EQ(caption_default_seconds("one two three four five six"), 6 / 2.6f + 1);
  EXPECT_FLOAT_EQ(caption_default_seconds("  "), 2.5f);
  // Measured with the embedded fonts: a longer text is wider, bold wider still.
  const float plain = card_text_width("Geodetic to ECEF", 34, false);
  EXPECT_GT(plain, 150);
  EXPECT_LT(plain, 400);
  EXPECT_GT(card_text_width("Geodetic to ECEF", 34, true), plain);
  EXPECT_EQ(card_text_width("   ", 34, false), 0);
  const float limit = std::max(card_text_width("alpha beta", 34, false), card_text_width("gamma delta", 34, false)) + 1;
  ASSERT_GT(card_text_width("alpha beta gamma", 34, false), limit);
  const auto lines = card_wrap_text("alpha  beta\tgamma delta", 34, false, limit);
  EXPECT_EQ(lines, (std::vector<std::string>{"alpha beta", "gamma delta"}));
  EXPECT_EQ(card_wrap_text("Supercalifragilistic x", 34, false, 10),
            (std::vector<std::string>{"Supercalifragilistic", "x"}));
}

TEST(RecordingCards, CaptionBoxShowsAndBlankTextOnlyWaits) {
  Recording r = recording_of(1280, 720);
  ASSERT_TRUE(record_caption(r, "Coordinates & heights <in metres>", 1.0f));
  ASSERT_TRUE(r.caption);
  EXPECT_EQ(r.caption->end_frame, 30u);
  EXPECT_EQ(r.caption->x, static_cast<std::int32_t>(std::round((1280.0f - static_cast<float>(r.caption->picture.width)) / 2)));
  EXPECT_EQ(r.caption->y_top, 43);
  ASSERT_TRUE(record_hold(r, 0.5f));
  keep_picture(r, "caption.png");
  ASSERT_TRUE(record_caption(r, " \t ", 3));
  EXPECT_EQ(r.frames, 30u);
  EXPECT_FALSE(r.caption);
  ASSERT_EQ(r.caption_cues.size(), 1u);
  EXPECT_EQ(r.caption_cues[0].text, "Coordinates & heights <in metres>");
}

// A title lets narration spoken before it finish first, but not narration started for it.
TEST(RecordingCards, TitleCardWaitsForEarlierNarrationOnly) {
  for (const bool spoken_for_the_title : {false, true}) {
    Recording r = recording_of(320, 180);
    ASSERT_TRUE(record_hold(r, 0.5f));
    narration_record_call(r, "one two three four five", std::nullopt, NarrationSettings{});  // until 15 + 74
    if (!spoken_for_the_title) {
      ASSERT_TRUE(record_hold(r, 0.1f));
    }
    ASSERT_TRUE(record_title_card(r, "T", "", 1, std::nullopt));
    EXPECT_EQ(r.frames, spoken_for_the_title ? 15u + 30u : 89u + 30u);
  }
}

TEST(RecordingCards, TitleCardFadesInThenHolds) {
  Recording r = recording_of(1280, 720);
  ASSERT_TRUE(record_title_card(r, "Geodetic to ECEF", "From latitude, longitude and height to Earth-centred axes", 3,
                                std::string("Start")));
  EXPECT_EQ(r.frames, 90u);
  EXPECT_EQ(r.distinct_frames, 15u);  // fading in over 15 frames, then one frame
  ASSERT_EQ(r.chapters.size(), 1u);
  EXPECT_EQ(r.chapters[0].frame, 0u);
  keep_picture(r, "title.png");
  ASSERT_TRUE(r.fade);
  // The card fades out into the window over the next 15 frames.
  ASSERT_TRUE(record_hold(r, 1));
  EXPECT_FALSE(r.fade);
  EXPECT_EQ(r.distinct_frames, 15u + 16u);
  // Zoomed in on the window with a ring and the pointer.
  r.dark = true;
  ASSERT_TRUE(record_zoom(r, RecordRect{0.2f, 0.2f, 0.2f, 0.1f}, 0.3f));
  ASSERT_TRUE(record_pointer_glide(r, {0.25f, 0.22f, 0.1f, 0.05f}, true));
  keep_picture(r, "zoom.png");
}


// A card whose picture the system refuses memory for says so with the picture's size, as does one too
// large for cairo; under a limit with no room for the text's layout threads the card says that instead.
TEST(ReliabilityCards, RefusedPicturesAreNamedWithTheirSize) {
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8000\" height=\"4000\"/>";
  const auto under_limit = [&](std::size_t room) {
    return test::said_by_child([&] {
      if (!card_render(svg, 8, 4)) return std::string("no small card");  // the fonts are read before the limit
      if (!test::limit_address_space_to_held_and(room)) return std::string("no limit");
      auto card = card_render(svg, 8000, 4000);
      return card ? std::string("drawn") : card.error();
    });
  };
  EXPECT_EQ(under_limit(std::size_t{112} << 20),
            "the system refused the memory for its picture (8000 x 4000 pixels, 122 MB) (MemoryError)");
  EXPECT_EQ(under_limit(std::size_t{1} << 20),
            "the system refused the memory for the threads that lay out its text (MemoryError)");
  auto huge = card_render(svg, 40000, 10);
  ASSERT_FALSE(huge.ok());
  EXPECT_EQ(huge.error(), "cairo makes no picture of 40000 x 10 pixels, 2 MB: invalid value (typically too big) for the "
                          "size of the input (surface, pattern, etc.)");
}

}  // namespace
}  // namespace telvar::desktop
