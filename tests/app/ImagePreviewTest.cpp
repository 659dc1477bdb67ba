// Image elements show their picture, NAME.PCX, also when it is not in the working folder:
// beside the template, or where pictures were chosen from, after Open and after a trip
// through the "Edit" view.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "GuiTestSupport.h"
#include "app/Application.h"
#include "dialogs/PropertyDialog.h"
#include "model/PrinterImage.h"

namespace tessera {
namespace {

using testing::TBoxRecordingHost;
using testing::TPrivateSettings;

namespace fs = std::filesystem;

class ImagePreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    windows_ = std::make_unique<TProgramWindows>(std::make_unique<TBoxRecordingHost>());
  }
  TfMain& main() { return windows_->fMain(); }

  // Creates the named folder under the test's private settings directory and returns its path, so
  // each test's pictures and templates stay apart from one another.
  std::string Folder(const char* name) {
    const std::string path = settings_.Dir() + "/" + name;
    fs::create_directories(path);
    return path;
  }
  // Copies one small PCX from the source tree's fuzz corpus under the given name.
  // std::filesystem::copy_file reports an error if the target already exists, so each name is
  // copied once per folder.
  void Picture(const std::string& folder, const char* file) {
    fs::copy_file(std::string(TESSERA_SOURCE_DIR) + "/fuzz/corpus/pcx/mono-8x2.pcx",
                  folder + "/" + file);
  }
  // Writes label.txt, a template whose one element line names the graphic without an extension,
  // and returns its path for OpenTemplateFile.
  QString Template(const std::string& folder, const char* graphic) {
    const std::string path = folder + "/label.txt";
    std::ofstream(path, std::ios::binary)
        << "FS\"IMG\"\r\nQ600,24\r\nGG16,16,\"" << graphic << "\"\r\nFE\r\n";
    return QString::fromStdString(path);
  }
  // True only when the template holds exactly one element, that element is a TPrinterImage, and it
  // has a Bitmap.
  bool Shown() {
    if (main().Editor().Template.Elements.Count() != 1) return false;
    auto* image = dynamic_cast<TPrinterImage*>(&main().Editor().Template.Elements.Items(0));
    return image && image->Bitmap;
  }

  TPrivateSettings settings_;
  std::unique_ptr<TProgramWindows> windows_;
};

TEST_F(ImagePreviewTest, PictureBesideTheTemplateSurvivesOpenAndEdit) {
  const std::string forms = Folder("forms");
  Picture(forms, "logo.pcx");  // any case of the name will do
  ASSERT_TRUE(main().OpenTemplateFile(Template(forms, "LOGO")));
  EXPECT_TRUE(Shown());
  // The trip to the Edit page and back to the drawing page must leave the picture in place.
  main().PageControl1->setCurrentWidget(main().tsEditor);
  main().PageControl1->setCurrentWidget(main().tsGEditor);
  EXPECT_TRUE(Shown()) << "Draw -> Edit -> Draw";
}

TEST_F(ImagePreviewTest, PictureFromTheFolderItWasChosenFrom) {
  const std::string pictures = Folder("pictures");
  const std::string forms = Folder("forms");
  Picture(pictures, "SEAL.PCX");
  ASSERT_TRUE(main().OpenTemplateFile(Template(forms, "SEAL")));
  // The template's folder holds no SEAL picture, so nothing is shown until the pictures folder is
  // remembered.
  EXPECT_FALSE(Shown()) << "not looked for anywhere yet";
  // Records the folder pictures were chosen from; the next return to the drawing page finds SEAL
  // there.
  RememberPictureFolder(pictures);
  main().PageControl1->setCurrentWidget(main().tsEditor);
  main().PageControl1->setCurrentWidget(main().tsGEditor);
  EXPECT_TRUE(Shown());
}

}  // namespace
}  // namespace tessera
