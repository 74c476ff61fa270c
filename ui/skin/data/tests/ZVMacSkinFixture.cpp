/*
 * Builds a Mac-protocol skin description as nested property-list maps and writes it, with
 * solid-colour PNG images, into a test folder. Small helpers build the repeated dictionaries
 * (image, text style, shadow, image layer, status tip), and MacSkinDescription assembles the
 * sections from them. kImages lists the files to generate; its twin flag decides whether an "@2x"
 * file is written next to the base one. MacSkinImageNames and WriteMacSkin both walk kImages, so
 * the listed names and the written files stay in step. The same kind of field is stored sometimes
 * as qint64 and sometimes as a decimal string, so readers meet both forms.
 */
#include "ZVMacSkinFixture.h"

#include "platform/JXPropertyList.h"
#include "ui/skn/tests/kit/png_gen.h"

#include <QDir>
#include <QFile>
#include <QVariantList>

namespace jxskinfixture {

namespace {

// An image dictionary in raw protocol form: size "w,h" and centre "x,y,w,h" stay strings,
// StretchTypeH is stored as a qint64 and StretchTypeV as its decimal string.
QVariantMap image(const char* name, const char* size, const char* centre, int typeH, int typeV) {
  return {{QStringLiteral("ImgName"), QString::fromLatin1(name)},
          {QStringLiteral("ScalSize"), QString::fromLatin1(size)},
          {QStringLiteral("StretchCenter"), QString::fromLatin1(centre)},
          {QStringLiteral("StretchTypeH"), qint64(typeH)},
          {QStringLiteral("StretchTypeV"), QString::number(typeV)}};
}

// A raw text-attribute dictionary of the kind attrDictFromRawDict reads; all four fields, size and
// colour included, are strings.
QVariantMap style(const char* name, const char* fontStyle, const char* size, const char* colour) {
  return {{QStringLiteral("FontName"), QString::fromLatin1(name)},
          {QStringLiteral("FontStyle"), QString::fromLatin1(fontStyle)},
          {QStringLiteral("FontSize"), QString::fromLatin1(size)},
          {QStringLiteral("FontColor"), QString::fromLatin1(colour)}};
}

// Available is a real bool and Radius a qint64, while colour ("r,g,b,a") and offset ("x,y") are
// strings.
QVariantMap shadow(bool available, const char* colour, const char* offset, int radius) {
  return {{QStringLiteral("Available"), available},
          {QStringLiteral("Color"), QString::fromLatin1(colour)},
          {QStringLiteral("Offset"), QString::fromLatin1(offset)},
          {QStringLiteral("Radius"), qint64(radius)}};
}

// Level is a qint64 and Alignment a string; every layer built here carries the same unavailable
// shadow, and components is a list of image dictionaries.
QVariantMap imageLayer(int level, int align, const char* padding, QVariantList components) {
  return {{QStringLiteral("Level"), qint64(level)},
          {QStringLiteral("Alignment"), QString::number(align)},
          {QStringLiteral("Padding"), QString::fromLatin1(padding)},
          {QStringLiteral("Shadow"), shadow(false, "0,0,0,0.50", "0,-2", 3)},
          {QStringLiteral("Component"), components}};
}

// Shared by status tips and mode popups: the text style and the 120 × 40 image geometry are fixed,
// only the listed fields vary; AnimIn is a number, AnimOut a string.
QVariantMap tip(int type, bool hidden, const char* pos, const char* img, int animIn, int animOut) {
  return {{QStringLiteral("Type"), qint64(type)},
          {QStringLiteral("Hidden"), hidden},
          {QStringLiteral("TextAttr"), style("STHeiti", "0|1", "14", "200,200,200,1.00")},
          {QStringLiteral("TextPos"), QString::fromLatin1(pos)},
          {QStringLiteral("AnimIn"), qint64(animIn)},
          {QStringLiteral("AnimOut"), QString::number(animOut)},
          {QStringLiteral("ImgNode"), image(img, "120,40", "10,10,100,20", 0, 0)}};
}

// One generated image: a solid rectangle of colour; twin also writes "<base>@2x.png" from the
// DoubleImage of it.
struct ImageFile {
  const char* name;
  int width, height;
  sknkit::Rgba colour;
  bool twin;
};

// pagedown.png has twin false, so the skin lacks its "@2x" file; deco_def.png, named by a
// decoration, is not listed and is never written.
const ImageFile kImages[] = {
    {"skin.png", 60, 40, {240, 240, 240, 255}, true},    {"pageup.png", 12, 12, {0, 0, 255, 255}, true},
    {"pagedown.png", 12, 12, {0, 128, 255, 255}, false}, {"star.png", 8, 8, {255, 200, 0, 255}, true},
    {"banner.png", 100, 30, {30, 30, 30, 220}, true},    {"growl_0.png", 120, 40, {50, 50, 50, 200}, true},
    {"growl_3.png", 120, 40, {60, 60, 60, 200}, true},   {"humming_1.png", 40, 20, {0, 0, 0, 180}, true},
    {"humming_5.png", 40, 20, {10, 10, 10, 180}, true},
};

// Truncates any earlier file; true only when the file opened and every byte was written.
bool writeBytes(const QString& path, const sknkit::Bytes& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) ==
         static_cast<qint64>(bytes.size());
}

}  // namespace

QVariantMap MacSkinDescription() {
  // Level is a qint64 in TrunkImageInfo but the string "1" in FontSetting; the second decoration
  // has level -1 and stretch types 2, and names an image this fixture never writes.
  const QVariantMap skinInfo{
      {QStringLiteral("TrunkImageInfo"),
       QVariantMap{{QStringLiteral("Level"), qint64(0)},
                   {QStringLiteral("Shadow"), shadow(true, "0,0,0,0.40", "0,-4", 9)},
                   {QStringLiteral("CurOffset"), QStringLiteral("4,-3")},
                   {QStringLiteral("ImgNode"), image("skin.png", "60,40", "20,10,20,20", 1, 0)}}},
      {QStringLiteral("FontSetting"),
       QVariantMap{{QStringLiteral("Level"), QStringLiteral("1")},
                   {QStringLiteral("Shadow"), shadow(false, "255,255,255,1.00", "1,1", 0)},
                   {QStringLiteral("Padding"), QStringLiteral("6,10,6,10")},
                   {QStringLiteral("Style"), style("Lucida Grande", "0|1", "16", "51,51,51,1.00")},
                   {QStringLiteral("HotStyle"), style("Lucida Grande", "2|1", "16", "255,255,255,1.00")},
                   {QStringLiteral("HotBgColor"), QStringLiteral("0,122,255,0.80")},
                   {QStringLiteral("HotBgPadding"), QStringLiteral("2,4,2,4")}}},
      {QStringLiteral("PageUpInfo"), imageLayer(2, 3, "0,4,0,0", {image("pageup.png", "12,12", "0,0,12,12", 0, 0)})},
      {QStringLiteral("PageDownInfo"),
       imageLayer(2, 3, "0,0,0,4", {image("pagedown.png", "12,12", "0,0,12,12", 0, 0)})},
      {QStringLiteral("Characterization"),
       QVariantList{imageLayer(3, 7, "2,2,0,0", {image("star.png", "8,8", "0,0,0,0", 0, 0)}),
                    imageLayer(-1, 1, "0,0,0,0", {image("deco_def.png", "8,8", "0,0,0,0", 2, 2)})}},
  };
  const QVariantMap banner{
      {QStringLiteral("TitleAttr"), style("STHeiti", "2|1", "15", "255,255,255,1.00")},
      {QStringLiteral("TitlePos"), QStringLiteral("12,30")},
      {QStringLiteral("ContentAttr"), style("STHeiti", "0|1", "13", "220,220,220,0.90")},
      {QStringLiteral("ContentPos"), QStringLiteral("12,8")},
      {QStringLiteral("AnimIn"), qint64(1)},
      {QStringLiteral("AnimOut"), qint64(2)},
      {QStringLiteral("ImgNode"), image("banner.png", "100,30", "10,5,80,20", 0, 0)},
  };
  // Mode popups are tip dictionaries plus an Offset; types 1 and 5 decide their slots, and type 5
  // is hidden with no animations.
  QVariantMap humming1 = tip(1, false, "10,5", "humming_1.png", 3, 4);
  humming1.insert(QStringLiteral("Offset"), QStringLiteral("-5,12"));
  QVariantMap humming5 = tip(5, true, "8,4", "humming_5.png", 0, 0);
  humming5.insert(QStringLiteral("Offset"), QStringLiteral("3,3"));
  // The two status tips have types 0 and 3; the second is hidden.
  const QVariantMap notifications{
      {QStringLiteral("BannerNotif"), banner},
      {QStringLiteral("GrowlNotif"),
       QVariantList{tip(0, false, "30,12", "growl_0.png", 1, 1), tip(3, true, "25,14", "growl_3.png", 2, 0)}},
      {QStringLiteral("HummingNotif"), QVariantList{humming1, humming5}},
  };
  // MiniumSupportVersion "2.9" is below the "3.1" the data tests pass as the running version, so
  // the fixture loads with the version check on.
  return {
      {QStringLiteral("SkinInfo"), skinInfo},
      {QStringLiteral("NotificationInfo"), notifications},
      {QStringLiteral("AuthorInfo"), QVariantMap{{QStringLiteral("AuthorName"), QStringLiteral("测试作者")},
                                                 {QStringLiteral("AuthorMail"), QStringLiteral("a@example.org")},
                                                 {QStringLiteral("SinaWeibo"), QStringLiteral("")},
                                                 {QStringLiteral("KelvaneWeibo"), QStringLiteral("kw")}}},
      {QStringLiteral("AdditionalInfo"), QVariantMap{{QStringLiteral("ProtocolVersion"), QStringLiteral("1.0.0")},
                                                     {QStringLiteral("MiniumSupportVersion"), QStringLiteral("2.9")},
                                                     {QStringLiteral("TipInformation"), QStringLiteral("请升级输入法")},
                                                     {QStringLiteral("SkinName"), QStringLiteral("夜色")},
                                                     {QStringLiteral("SkinVersion"), QStringLiteral("1.2")},
                                                     {QStringLiteral("AssignedSkinID"), QStringLiteral("NIGHT-0001")}}},
  };
}

// Each base name comes straight before its "@2x" twin, in kImages order.
QStringList MacSkinImageNames() {
  QStringList names;
  for (const ImageFile& file : kImages) {
    const QString name = QString::fromLatin1(file.name);
    names << name;
    // QString::replace changes every ".png", which is harmless for these names since each holds it
    // once.
    if (file.twin) names << QString(name).replace(QStringLiteral(".png"), QStringLiteral("@2x.png"));
  }
  return names;
}

// The description is a parameter so a rewritten dictionary can be written beside the same images.
QString WriteMacSkin(const QString& folder, const QVariantMap& description) {
  const QString skin = folder + QStringLiteral("/Skin");
  // mkpath also makes the missing parent folders; every failure answers a null string, which
  // isEmpty reports.
  if (!QDir().mkpath(skin)) return QString();
  // Stops at the first failed write, so a failure can leave a partly written folder behind.
  if (!JXPropertyList::writeFile(skin + QStringLiteral("/skin.plist"), description)) return QString();
  for (const ImageFile& file : kImages) {
    const sknkit::Image img = sknkit::SolidImage(file.width, file.height, file.colour);
    const QString name = QString::fromLatin1(file.name);
    if (!writeBytes(skin + u'/' + name, sknkit::EncodePng(img))) return QString();
    if (file.twin && !writeBytes(skin + u'/' + QString(name).replace(QStringLiteral(".png"), QStringLiteral("@2x.png")),
                                 sknkit::EncodePng(sknkit::DoubleImage(img))))
      return QString();
  }
  // The "Skin" folder itself, the path initSkinFile expects.
  return skin;
}

}  // namespace jxskinfixture
