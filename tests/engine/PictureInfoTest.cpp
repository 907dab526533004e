// Picture information and preview: the box arithmetic, the size limit and the
// failures, each reported to the main window as the user would see it.
#include <Magick++.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/MainWnd.h"
#include "foundation/ProgramPaths.h"
#include "foundation/ValueText.h"
#include "soui/IBitmap.h"
#include "soui/SString.h"
#include "EngineTestSupport.h"
#include "engine/PictureInfo.h"
#include "engine/PictureItem.h"
#include "engine/WorkerMessages.h"

using SOUI::SStringW;

namespace {

// The fixture for the LoadInfo tests. LoadInfo reports its failures as tips, which these tests
// read back from the recorded messages.
class PictureInfoTest : public EngineTest {
 protected:
  // Uses the data temp folder as the work folder, as AddPictures does for the queue tests.
  PictureItem ItemFor(const SStringW& path) { return PictureItem(path, GetDataTempDir()); }
  // Returns only the WM_SHOW_TIP texts, in arrival order; the tests expect exactly one tip for
  // each failure.
  std::vector<std::wstring> Tips() const {
    std::vector<std::wstring> tips;
    for (const RecordedMessage& m : Messages()) {
      if (m.msg == WM_SHOW_TIP) tips.push_back(m.text);
    }
    return tips;
  }
};

}  // namespace

// FitThumbnailSize shrinks in place to fit a 320 by 180 box and keeps the aspect ratio. 1920x1080
// scales by 1/6 to 320x180, while 1000x2000 is bound by its height: 180/2000 of 1000 gives 90.
// Sizes already inside the box, such as 100x50, stay as they are.
TEST(FitThumbnailSizeTest, FitsTheBoxAndNeverVanishes) {
  struct Case {
    uint32_t w, h, pw, ph;
  };
  // In the last three cases the short side would scale below one pixel; 180/7999 of 40 is about
  // 0.9, and that side is held at 1.
  const Case cases[] = {
      {1920, 1080, 320, 180}, {4000, 3000, 240, 180}, {1000, 2000, 90, 180},
      {1000, 600, 300, 180},  {1000, 1000, 180, 180}, {640, 361, 320, 180},
      {300, 180, 300, 180},   {100, 50, 100, 50},     {320, 100, 320, 100},
      {319, 179, 319, 179},   {8000, 8000, 180, 180},
      // More than 180 times taller than wide, or 320 times wider than high.
      {1, 8000, 1, 180},      {8000, 1, 320, 1},      {40, 7999, 1, 180},
  };
  for (const Case& c : cases) {
    uint32_t w = c.w, h = c.h;
    FitThumbnailSize(w, h);
    EXPECT_EQ(w, c.pw) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.ph) << c.w << "x" << c.h;
  }
}

// 640x361 fits the box at 320x180, so the preview is half size, and previewScale reads 2.0,
// matching 640 over 320.
TEST_F(PictureInfoTest, ReadsSizeAndWritesThePreview) {
  PictureItem item = ItemFor(MakePicture("wide.PNG", 640, 361));
  ASSERT_TRUE(item.LoadInfo());
  EXPECT_TRUE(item.infoLoaded);
  EXPECT_EQ(item.width, 640u);
  EXPECT_EQ(item.height, 361u);
  EXPECT_DOUBLE_EQ(item.aspectRatio, 640.0 / 361.0);
  EXPECT_DOUBLE_EQ(item.previewScale, 2.0);
  // fileSize is compared with the bytes on disk, and sizeText with FormatFileSize's text for the
  // same number.
  EXPECT_EQ(item.fileSize, static_cast<int32_t>(std::filesystem::file_size(U8(item.sourcePath))));
  SStringW sizeText;
  FormatFileSize(sizeText, item.fileSize);
  EXPECT_EQ(item.sizeText, sizeText);
  size_t w = 0, h = 0;
  // The preview is measured from its file, and the loaded bitmap must have the same size.
  ASSERT_TRUE(PictureSize(item.previewPath, w, h));
  EXPECT_LE(w, 320u);
  EXPECT_LE(h, 180u);
  ASSERT_TRUE(item.previewBitmap);
  EXPECT_EQ(item.previewBitmap->Width(), w);
  EXPECT_EQ(item.previewBitmap->Height(), h);
  EXPECT_TRUE(Tips().empty());
}

TEST_F(PictureInfoTest, NamesWithBracketsAndPercentAreLiteral) {
  // "[0]" and "%d" mean frame selection and numbering to the picture library
  // when it is handed a name.
  for (const char* name : {"scan[0].jpg", "p%d 100%.bmp"}) {
    SCOPED_TRACE(name);
    // MakePicture writes through a blob, so only LoadInfo's own handling of the name is tested
    // here.
    PictureItem item = ItemFor(MakePicture(name, 30, 20));
    ASSERT_TRUE(item.LoadInfo());
    EXPECT_EQ(item.width, 30u);
    EXPECT_TRUE(PathFileExistsW(item.previewPath));
  }
  EXPECT_TRUE(Tips().empty());
}

// A 1x400 picture would scale to 0.45x180, so the width is held at 1 and the scale stays 1.0.
TEST_F(PictureInfoTest, VeryTallPictureGetsAOnePixelWidePreview) {
  PictureItem item = ItemFor(MakePicture("tall.png", 1, 400));
  ASSERT_TRUE(item.LoadInfo());
  EXPECT_DOUBLE_EQ(item.previewScale, 1.0);
  ASSERT_TRUE(item.previewBitmap);
  EXPECT_EQ(item.previewBitmap->Width(), 1u);
  EXPECT_EQ(item.previewBitmap->Height(), 180u);
}

// 8000 on a side is accepted, and 8001 on either side is refused. The size was already read, so
// width and height keep their true values, but no size text, bitmap or preview file is made.
TEST_F(PictureInfoTest, SizeLimitIsStrictlyAbove8000) {
  PictureItem accepted = ItemFor(MakePicture("edge.png", 8000, 1));
  EXPECT_TRUE(accepted.LoadInfo());
  for (auto [w, h] : {std::pair<size_t, size_t>{8001, 1}, {1, 8001}}) {
    Messages().clear();
    PictureItem item = ItemFor(MakePicture("big.png", w, h));
    EXPECT_FALSE(item.LoadInfo());
    EXPECT_FALSE(item.infoLoaded);
    EXPECT_EQ(item.width, w);
    EXPECT_EQ(item.height, h);
    EXPECT_TRUE(item.sizeText.IsEmpty());
    EXPECT_FALSE(item.previewBitmap);
    EXPECT_FALSE(PathFileExistsW(item.previewPath));
    // The tip is the source path followed directly by the fixed limit message, with nothing
    // between them.
    EXPECT_EQ(Tips(), std::vector<std::wstring>{std::wstring(item.sourcePath.c_str()) +
                                                  L"图片尺寸超过限制值！"});
  }
}

// Garbage bytes, an empty file, a missing file and a bare header each fail with exactly one tip,
// and that tip contains the full path.
TEST_F(PictureInfoTest, UnreadableFilesFailWithTheLibrarysTextNamingTheFile) {
  const SStringW cases[] = {WriteBytes("garbage.jpg", "this is not a picture"),
                            WriteBytes("empty.png", ""), WDir() + L"missing.bmp",
                            WriteBytes("header.bmp", "BM but nothing more")};
  for (const SStringW& path : cases) {
    SCOPED_TRACE(U8(path));
    Messages().clear();
    PictureItem item = ItemFor(path);
    EXPECT_FALSE(item.LoadInfo());
    EXPECT_FALSE(item.infoLoaded);
    // width stays 0 because the size was never read, unlike in the too-large case.
    EXPECT_EQ(item.width, 0u);
    EXPECT_TRUE(item.sizeText.IsEmpty());
    ASSERT_EQ(Tips().size(), 1u);
    EXPECT_NE(Tips()[0].find(path.c_str()), std::wstring::npos) << Tips()[0];
  }
}

// Only PNG, JPEG and BMP bytes reach the picture library, and each with its
// own coder, whatever the name says: a drawing or script format pulls other
// local files into the preview (and the result) or runs delegates.
TEST_F(PictureInfoTest, OnlyPngJpegAndBmpBytesAreDecoded) {
  // A real picture that each refused file tries to pull in by its path.
  const SStringW secret = MakePicture("secret.png", 64, 48);
  const std::string ref = U8(secret);
  // The path is put in both the href and xlink:href attributes.
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "width=\"64\" height=\"48\"><image href=\"" + ref + "\" xlink:href=\"" + ref +
                          "\" width=\"64\" height=\"48\"/></svg>";
  // Each name has an accepted extension, so any refusal must come from the bytes rather than the
  // name.
  const SStringW refused[] = {
      WriteBytes("drawing.jpg", svg),
      WriteBytes("xml.png", "<?xml version=\"1.0\"?>\n" + svg),
      WriteBytes("vector.bmp", "viewbox 0 0 64 48 image over 0,0 64,48 '" + ref + "'"),
      WriteBytes("script.jpg", "<?xml version=\"1.0\"?><image><read filename=\"" + ref + "\"/></image>"),
  };
  for (const SStringW& path : refused) {
    SCOPED_TRACE(U8(path));
    Messages().clear();
    PictureItem item = ItemFor(path);
    EXPECT_FALSE(item.LoadInfo());
    EXPECT_EQ(item.width, 0u);
    EXPECT_FALSE(PathFileExistsW(item.previewPath));
    ASSERT_EQ(Tips().size(), 1u);
    // The tip must begin with the library's text for an unknown format and must name the file
    // after "' @ ".
    EXPECT_EQ(Tips()[0].rfind(L"no decode delegate for this image format `", 0), 0u) << Tips()[0];
    EXPECT_NE(Tips()[0].find(std::wstring(L"' @ ") + path.c_str()), std::wstring::npos) << Tips()[0];
  }

  // The leading bytes decide, not the name.
  Messages().clear();
  const SStringW png = MakePicture("really-a.png", 30, 20);
  // A real PNG renamed to .jpg still loads at its own width.
  std::filesystem::rename(U8(png), Dir() + "named.jpg");
  PictureItem item = ItemFor(WDir() + L"named.jpg");
  EXPECT_TRUE(item.LoadInfo());
  EXPECT_EQ(item.width, 30u);
  EXPECT_TRUE(Tips().empty());
}

TEST_F(PictureInfoTest, CutOffPicturesAreUnreadable) {
  // A picture with detail, cut after two thirds of its bytes: the JPEG decoder
  // warns and keeps a mostly grey picture, the PNG decoder keeps nothing.
  auto cutOff = [this](const std::string& name) {
    Magick::Image image;
    image.size(Magick::Geometry(200, 150));
    // The plasma fractal puts detail everywhere, so the cut removes real picture data.
    image.read("plasma:fractal");
    image.magick(name.substr(name.rfind('.') + 1));
    Magick::Blob blob;
    image.write(&blob);
    // blob.length() * 2 / 3 keeps the first two thirds of the file, so 3000 bytes become 2000.
    return WriteBytes(name, std::string(static_cast<const char*>(blob.data()), blob.length() * 2 / 3));
  };
  // The decoder's reason, even where the picture library loses it (PNG).
  const std::pair<const char*, const wchar_t*> cases[] = {{"damaged.jpg", L"Premature end of JPEG file"},
                                                          {"damaged.png", L"bytes; found"}};
  for (const auto& [name, reason] : cases) {
    SCOPED_TRACE(name);
    Messages().clear();
    PictureItem item = ItemFor(cutOff(name));
    EXPECT_FALSE(item.LoadInfo());
    EXPECT_FALSE(item.infoLoaded);
    EXPECT_FALSE(PathFileExistsW(item.previewPath));
    ASSERT_EQ(Tips().size(), 1u) << "the user is told why the picture goes";
    // Each tip must hold both the source path and the decoder's reason.
    EXPECT_NE(Tips()[0].find(item.sourcePath.c_str()), std::wstring::npos) << Tips()[0];
    EXPECT_NE(Tips()[0].find(reason), std::wstring::npos) << Tips()[0];
  }
}

TEST_F(PictureInfoTest, AFolderNamedLikeAPictureIsUnreadable) {
  // A directory with a picture's name; the tip must carry the system's "Is a directory" text.
  std::filesystem::create_directories(Dir() + "album.jpg");
  PictureItem item = ItemFor(WDir() + L"album.jpg");
  EXPECT_FALSE(item.LoadInfo());
  ASSERT_EQ(Tips().size(), 1u);
  EXPECT_NE(Tips()[0].find(L"Is a directory"), std::wstring::npos) << Tips()[0];
}

TEST_F(PictureInfoTest, PreviewThatCannotBeWrittenFailsLikeAnUnreadablePicture) {
  // Removing the preview folder makes the preview write fail after the source has been read.
  std::filesystem::remove_all(U8(GetPreviewDir()));
  PictureItem item = ItemFor(MakePicture("ok.jpg", 40, 30));
  EXPECT_FALSE(item.LoadInfo());
  EXPECT_FALSE(item.infoLoaded);
  EXPECT_TRUE(item.sizeText.IsEmpty());
  EXPECT_FALSE(item.previewBitmap);
  ASSERT_EQ(Tips().size(), 1u);
  // The tip must mention the preview, which tells this failure apart from an unreadable source.
  EXPECT_NE(Tips()[0].find(L"preview"), std::wstring::npos);
}

TEST_F(PictureInfoTest, PreviewThatCannotBeLoadedFailsLikeAnUnreadablePicture) {
  // Written in a format the toolkit does not read.
  PictureItem item = ItemFor(MakePicture("ok.png", 40, 30));
  // Changing the extension after construction changes the format the preview is written in,
  // without changing previewPath.
  item.extension = L"ppm";
  EXPECT_FALSE(item.LoadInfo());
  EXPECT_FALSE(item.infoLoaded);
  EXPECT_FALSE(item.previewBitmap);
  ASSERT_EQ(Tips().size(), 1u);
  // The tip must quote the preview path between ` and '.
  EXPECT_NE(Tips()[0].find(std::wstring(L"`") + item.previewPath.c_str() + L"'"), std::wstring::npos) << Tips()[0];
}

// The preview is replaced as a whole: a reader of the old file (the selected
// row) keeps it intact, and no half-written file is ever under its name.
TEST_F(PictureInfoTest, PreviewReplacesTheOldFileInsteadOfRewritingIt) {
  PictureItem item = ItemFor(MakePicture("new.png", 40, 30));
  const std::string preview = U8(item.previewPath);
  const std::string old = U8(MakePicture("old.png", 20, 10));
  // The preview name is made a hard link to another picture's file, so writing into it in place
  // would change that file as well.
  std::filesystem::create_hard_link(old, preview);
  const auto before = std::filesystem::file_size(old);
  ASSERT_TRUE(item.LoadInfo());
  // The old file keeps its size and drops to one link, which shows the preview was replaced with a
  // new file rather than rewritten.
  EXPECT_EQ(std::filesystem::file_size(old), before);
  EXPECT_EQ(std::filesystem::hard_link_count(old), 1u);
  size_t w = 0, h = 0;
  ASSERT_TRUE(PictureSize(item.previewPath, w, h));
  EXPECT_EQ(w, 40u);
  // Only the preview itself may remain in the folder, so no temporary file from the replacement is
  // left behind.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(U8(GetPreviewDir())))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{std::filesystem::path(preview).filename().string()});
}

// The types of the chunks of a PNG file, in order.
std::vector<std::string> PngChunkTypes(const std::string& png) {
  std::vector<std::string> types;
  // Walks the chunks after the 8-byte signature. Each chunk is a 4-byte length, a 4-byte type, its
  // data and a 4-byte CRC, so the next chunk starts 12 plus length bytes later; an IHDR of length
  // 13 moves the position from 8 to 33. The loop stops when fewer than 12 bytes remain.
  for (size_t at = 8; at + 12 <= png.size();) {
    // Each byte goes through unsigned char so that values above 127 are not sign-extended into the
    // length.
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(png[at + i])); };
    // The length is big-endian, so bytes 00 00 00 0D give 13.
    const uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    types.push_back(png.substr(at + 4, 4));
    at += 12 + static_cast<size_t>(length);
  }
  return types;
}

// The preview is decoded again whenever its row is drawn anew: text of the
// source (compressed text can unpack to gigabytes) has no place in it.
TEST_F(PictureInfoTest, PreviewHoldsNoText) {
  // A 100000-byte comment and a title give the source PNG text chunks, which the tEXt search below
  // confirms.
  Magick::Image image(Magick::Geometry(400, 300), Magick::Color("orange"));
  image.comment(std::string(100000, 'x'));
  image.attribute("Title", "a title");
  image.magick("PNG");
  Magick::Blob blob;
  image.write(&blob);
  const std::string source(static_cast<const char*>(blob.data()), blob.length());
  ASSERT_NE(source.find("tEXt"), std::string::npos);
  PictureItem item = ItemFor(WriteBytes("text.png", source));
  ASSERT_TRUE(item.LoadInfo());
  std::ifstream in(U8(item.previewPath), std::ios::binary);
  const std::string preview{std::istreambuf_iterator<char>(in), {}};
  const std::vector<std::string> types = PngChunkTypes(preview);
  ASSERT_FALSE(types.empty());
  EXPECT_EQ(types.front(), "IHDR");
  EXPECT_EQ(types.back(), "IEND");
  // Any of the three PNG text chunk types in the preview would mean source text reached it.
  for (const std::string& type : types) EXPECT_TRUE(type != "tEXt" && type != "zTXt" && type != "iTXt") << type;
}

TEST_F(PictureInfoTest, NoTipWithoutAMainWindow) {
  // With no main window handle, the failure must produce no recorded message. The handle is
  // restored before the check, so TearDown finds it set.
  SetMainWndHandle(nullptr);
  PictureItem item = ItemFor(WriteBytes("garbage.png", "nope"));
  EXPECT_FALSE(item.LoadInfo());
  SetMainWndHandle(mainWnd_);
  EXPECT_TRUE(Messages().empty());
}
