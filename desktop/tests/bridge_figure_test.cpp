// A figure on its card (the sheet in the card's colours) and the drawing to straight RGBA pixels.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <thread>

#include "base/json.h"
#include "compute/figure_draw.h"
#include "desktop_test_support.h"
#include "figures/document.h"

namespace telvar::desktop {
namespace {

std::string document(const char* body, int width = 520, int height = 340) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
         std::to_string(height) + "\">" + body + "</svg>";
}

// Colours outside the figures' own sheet are the document's: no card changes them.
TEST(BridgeFigureGuard, OnlyTheSheetTakesTheCardsColours) {
  const std::string body = R"(<g fill="#85828f" stroke="#7f7c8a" color="#8a8794"/>)";
  for (const bool dark : {false, true})
    EXPECT_NE(fig_card_document({"p", "p", "p", body, 340}, {compute_card_colours(dark)}).find(body), std::string::npos)
        << dark;
}

// A figure's sheet takes the colours of the card it is shown on: a value's plate the card's own, a white
// node white on both, every colour six hex digits where the sheet's stood.
TEST(BridgeFigureGuard, TheSheetTakesTheCardsColours) {
  const std::string figure = fig_svg_document("p", "p", "p", "", 340);
  for (const bool dark : {false, true}) {
    const std::string guarded = fig_card_document({"p", "p", "p", "", 340}, {compute_card_colours(dark)});
    EXPECT_EQ(guarded.size(), figure.size()) << dark;
    EXPECT_NE(guarded.find(dark ? ".kop-vp{fill:#15151d}" : ".kop-vp{fill:#ffffff}"), std::string::npos) << dark;
    EXPECT_NE(guarded.find(".kop-jw{fill:#ffffff;"), std::string::npos) << dark;
    EXPECT_EQ(guarded.find(".kop-mt{fill:#18a874"), std::string::npos) << dark;
  }
}

TEST(BridgeFigureDraw, PixelSizes) {
  (void)testing::test_local_app_data();
  const std::string svg = document("<rect x=\"0\" y=\"0\" width=\"520\" height=\"340\" fill=\"#fff\"/>");
  struct Case {
    float scale;
    std::uint32_t width, height;
  };
  const Case cases[] = {{2.0f, 1040, 680}, {1.0f, 520, 340}, {0.001f, 1, 1}, {10.0f, 4096, 3400},
                        {-1.0f, 1, 1},     {1.5f, 780, 510}};
  for (const Case& c : cases) {
    const auto bitmap = compute_draw_svg(svg, c.scale);
    ASSERT_TRUE(bitmap) << c.scale;
    EXPECT_EQ(bitmap->width, c.width) << c.scale;
    EXPECT_EQ(bitmap->height, c.height) << c.scale;
    EXPECT_EQ(bitmap->size[0], 520.0f);
    EXPECT_EQ(bitmap->size[1], 340.0f);
    EXPECT_EQ(bitmap->rgba.size(), std::size_t{c.width} * c.height * 4);
  }
  const auto viewbox =
      compute_draw_svg(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 100"></svg>)", 1.0f);
  ASSERT_TRUE(viewbox);
  EXPECT_EQ(viewbox->width, 200u);
  EXPECT_EQ(viewbox->height, 100u);
  // Why not is said, and none of these is memory refused.
  for (const auto& [text, reason] : {std::pair<const char*, const char*>{"", "it has no drawing"},
                                     {"<svg", "its drawing did not read"},
                                     {"not an svg document", "its drawing did not read"}}) {
    const auto none = compute_draw_svg(text, 1.0f);
    ASSERT_FALSE(none) << text;
    EXPECT_EQ(none.error().reason, reason);
    EXPECT_FALSE(none.error().memory_refused);
  }
}

TEST(BridgeFigureDraw, StraightColoursTextAndFarShapes) {
  (void)testing::test_local_app_data();
  const std::string svg = document(
      R"(<rect x="0" y="0" width="10" height="10" fill="#ff0000"/>)"
      R"(<rect x="10" y="0" width="10" height="10" fill="#ff0000" fill-opacity="0.5"/>)"
      R"(<path d="M-90000,30 L90000,30" stroke="#0000ff" stroke-width="4"/>)"
      R"(<text x="20" y="80" font-size="30" fill="#000">Figure 12</text>)",
      200, 100);
  const auto bitmap = compute_draw_svg(svg, 1.0f);
  ASSERT_TRUE(bitmap);
  auto pixel = [&](int x, int y) {
    const std::uint8_t* p = &bitmap->rgba[(static_cast<std::size_t>(y) * bitmap->width + x) * 4];
    return std::array<int, 4>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(pixel(5, 5), (std::array<int, 4>{255, 0, 0, 255}));
  const std::array<int, 4> half = pixel(15, 5);
  EXPECT_EQ(half[0], 255);  // straight, not premultiplied
  EXPECT_EQ(half[1], 0);
  EXPECT_NEAR(half[3], 128, 1);
  EXPECT_EQ(pixel(100, 30), (std::array<int, 4>{0, 0, 255, 255}));  // a far line is drawn
  EXPECT_EQ(pixel(150, 5), (std::array<int, 4>{0, 0, 0, 0}));
  int inked = 0;
  for (int y = 50; y < 90; ++y)
    for (int x = 20; x < 180; ++x) inked += pixel(x, y)[3] > 0;
  EXPECT_GT(inked, 100);  // the text was laid out with the embedded faces
}

TEST(BridgeFigureDraw, TextIsDrawnWithTheEmbeddedFacesOnly) {
  (void)testing::test_local_app_data();
  auto drawn = [](const char* family) {
    const std::string body = std::string("<text x=\"10\" y=\"40\" font-size=\"30\" font-family=\"") + family +
                             "\">Figure 12</text>";
    return compute_draw_svg(document(body.c_str(), 200, 60), 1.0f)->rgba;
  };
  // Liberation Sans is installed on the computer but is no face of the figure set.
  EXPECT_EQ(drawn("Liberation Sans"), drawn("DejaVu Sans"));
  EXPECT_NE(drawn("monospace"), drawn("DejaVu Sans"));

  // Several drawing threads at once, each with its own text layout, give the same pixels.
  const std::vector<std::uint8_t> alone = drawn("DejaVu Sans");
  std::vector<std::vector<std::uint8_t>> results(4);
  std::vector<std::thread> threads;
  for (auto& result : results) threads.emplace_back([&result, &drawn] { result = drawn("DejaVu Sans"); });
  for (std::thread& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(result, alone);
}

TEST(BridgeFigureDraw, FiguresBecomeFigureImages) {
  (void)testing::test_local_app_data();
  std::vector<Figure> figures(2);
  figures[0].slug = "a";
  figures[0].kind = "curve";
  figures[0].title = "A";
  figures[0].caption = "first";
  figures[0].parts = {"a", "A", "first", "<circle cx=\"10\" cy=\"10\" r=\"5\"/>", 340};
  figures[0].svg = fig_svg_document("a", "A", "first", figures[0].parts.body, 340);
  figures[1].slug = "b";
  figures[1].parts = {"b", "", "", "<circle", 340};  // a body that does not read
  const std::string svg = figures[0].svg;
  const std::vector<FigureImage> images = compute_figures_drawn(std::move(figures), true, 2.0f);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].slug, "a");
  EXPECT_EQ(images[0].kind, "curve");
  EXPECT_EQ(images[0].title, "A");
  EXPECT_EQ(images[0].caption, "first");
  EXPECT_EQ(images[0].svg, svg);
  ASSERT_TRUE(images[0].parts);
  ASSERT_TRUE(images[0].bitmap);
  EXPECT_EQ(images[0].bitmap->width, 1040u);
  EXPECT_EQ(images[1].slug, "b");
  EXPECT_FALSE(images[1].bitmap);
  ASSERT_TRUE(images[1].not_drawn);
  EXPECT_EQ(images[1].not_drawn->reason, "its drawing did not read");
  EXPECT_TRUE(compute_figures_drawn({}, false, 1).empty());
}

}  // namespace
}  // namespace telvar::desktop
