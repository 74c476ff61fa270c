// The fixture kit's images and skins, which later tests compare drawn pixels
// and read records against.
#include <array>

#include <gtest/gtest.h>

#include "ui/skn/tests/kit/png_gen.h"
#include "ui/skn/tests/kit/skin_builder.h"

namespace {

using namespace sknkit;

TEST(SknKit, PngImagesDecodeToTheirRegionsAndEncodeTheSameEachTime) {
  const KitDialog& d = GoodSkin().dialog;
  const NinePart& n = d.backgroundParts;
  Image decoded;
  ASSERT_TRUE(DecodePng(d.background.png, &decoded));
  ASSERT_EQ(decoded.width, n.width);
  ASSERT_EQ(decoded.height, n.height);
  // The nine parts are cut by the dialog's stretch insets.
  EXPECT_EQ((std::array<int, 4>{n.left, n.top, n.right, n.bottom}),
            (std::array<int, 4>{d.stretch.left, d.stretch.top, d.stretch.right, d.stretch.bottom}));
  const int xs[3][2] = {{0, n.left - 1}, {n.left, n.width - n.right - 1}, {n.width - n.right, n.width - 1}};
  const int ys[3][2] = {{0, n.top - 1}, {n.top, n.height - n.bottom - 1}, {n.height - n.bottom, n.height - 1}};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      for (int x : xs[col])
        for (int y : ys[row]) EXPECT_EQ(decoded.at(x, y), n.colours[row * 3 + col]) << x << "," << y;
  for (int i = 0; i < 9; ++i)
    for (int j = i + 1; j < 9; ++j) EXPECT_NE(n.colours[i], n.colours[j]);

  // A strip: four equal states, each its own colour.
  const KitButton& up = GoodSkin().pageUp;
  ASSERT_TRUE(DecodePng(up.strip.png, &decoded));
  ASSERT_EQ(decoded.width % 4, 0);
  const int w = decoded.width / 4;
  for (int state = 0; state < 4; ++state) {
    EXPECT_EQ(decoded.at(state * w, 0), up.states[state]);
    EXPECT_EQ(decoded.at(state * w + w - 1, decoded.height - 1), up.states[state]);
  }

  // The "@2x" twin doubles every pixel.
  const Image twin = DoubleImage(d.background.image);
  ASSERT_TRUE(DecodePng(EncodePng(twin), &decoded));
  ASSERT_EQ(decoded.width, 2 * n.width);
  ASSERT_EQ(decoded.height, 2 * n.height);
  for (int y = 0; y < decoded.height; ++y)
    for (int x = 0; x < decoded.width; ++x) ASSERT_EQ(decoded.at(x, y), d.background.image.at(x / 2, y / 2));

  EXPECT_EQ(EncodePng(d.background.image), d.background.png);
  EXPECT_FALSE(DecodePng(Bytes(d.background.png.begin(), d.background.png.begin() + 40), &decoded));
}

TEST(SknKit, SkinsAreTheSameBytesEachTimeAndHoldOneBigStream) {
  const SkinContent content = ContentOf(GoodSkin());
  EXPECT_EQ(SkinSkn(content), SkinSkn(ContentOf(GoodSkin())));
  EXPECT_NE(SkinSkn(content), SkinSkn(ContentOf(Stretch1Skin())));
  // One image lies above the mini-stream cutoff, the others below it.
  int big = 0;
  for (const KitImage* image : SkinImages(GoodSkin())) big += image->png.size() >= 4096 ? 1 : 0;
  EXPECT_EQ(big, 1);
}

}  // namespace
