// A file that is not a template never opens as a blank label, and no save replaces such a
// file without asking: through the window, the way a user opens and saves.

#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "GuiTestSupport.h"
#include "app/Application.h"
#include "app/RecentFiles.h"

namespace tessera {
namespace {

const char* const kLabel =
    "FS\"PARCEL\"\r\nD9\r\nI1\r\nZT\r\nQ400,24\r\nR0,0\r\nA16,16,0,1,1,1,N,\"Text\"\r\nFE\r\n";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TemplateFileGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto host = std::make_unique<testing::TBoxRecordingHost>();
    host_ = host.get();
    windows_ = std::make_unique<TProgramWindows>(std::move(host));
    main().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
  }
  TfMain& main() { return windows_->fMain(); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = settings_.Dir() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  void CtrlS() { QTest::keyClick(main().PageEditor1, Qt::Key_S, Qt::ControlModifier); }

  testing::TPrivateSettings settings_;
  testing::TBoxRecordingHost* host_ = nullptr;
  std::unique_ptr<TProgramWindows> windows_;
};

TEST_F(TemplateFileGuardTest, AFileWithoutTemplateLinesIsRefusedAndTheLabelKept) {
  const std::string label = Write("parcel.txt", kLabel);
  ASSERT_TRUE(main().OpenTemplateFile(QString::fromStdString(label)));
  std::string binary = "\x89PNG\r\n\x1a\n";
  for (int i = 0; i < 300; ++i) binary += static_cast<char>((i * 37) & 0xFF);
  for (const auto& [name, bytes] :
       {std::pair<std::string, std::string>{"notes.txt", "Buy milk\nCall Anna at 5\n"},
        {"logo.png", binary}}) {
    SCOPED_TRACE(name);
    host_->boxes.clear();
    const std::string path = Write(name, bytes);
    EXPECT_FALSE(main().OpenTemplateFile(QString::fromStdString(path)));
    ASSERT_EQ(host_->boxes.size(), 1u);
    EXPECT_TRUE(host_->boxes[0].text.contains("no template lines"));
    EXPECT_TRUE(host_->boxes[0].text.contains(QString::fromStdString(name)));
    EXPECT_EQ(main().eTName->text(), "PARCEL");
    EXPECT_EQ(main().Editor().Template.Elements.Count(), 1);
    EXPECT_EQ(main().FilePath(), QString::fromStdString(label));
    EXPECT_FALSE(TRecentFiles::Files().contains(QString::fromStdString(path)));
    CtrlS();  // goes to the template's own file
    EXPECT_EQ(ReadAll(path), bytes);
  }
  EXPECT_EQ(ReadAll(label), kLabel);
}

TEST_F(TemplateFileGuardTest, CtrlSNeverReplacesAFileThatIsNotATemplateWithoutAsking) {
  const std::string notes_text = "Buy milk\r\n";
  const std::string notes = Write("notes.txt", notes_text);
  // The first save asks for a name; the user picks the notes by mistake.
  main().AskTemplateFileName = [&](bool, const QString&) { return QString::fromStdString(notes); };
  host_->answer = TConfirmResult::No;
  CtrlS();
  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_EQ(host_->boxes[0].kind, TQtHost::TBoxKind::Question);
  EXPECT_TRUE(host_->boxes[0].text.contains("is not a label template"));
  EXPECT_EQ(ReadAll(notes), notes_text);
  EXPECT_TRUE(main().FilePath().isEmpty());

  // A template file saved over, then replaced on disk by something else: asked again.
  const std::string label = Write("parcel.txt", kLabel);
  ASSERT_TRUE(main().OpenTemplateFile(QString::fromStdString(label)));
  Write("parcel.txt", notes_text);
  host_->boxes.clear();
  CtrlS();
  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_EQ(ReadAll(label), notes_text);

  // Said yes to, it is replaced; a template file or an empty one is saved without a word.
  host_->answer = TConfirmResult::Yes;
  CtrlS();
  EXPECT_EQ(ReadAll(label), kLabel);
  EXPECT_EQ(main().StatusText(1), "Saved: parcel.txt");
  host_->boxes.clear();
  CtrlS();
  Write("parcel.txt", "");
  CtrlS();
  EXPECT_TRUE(host_->boxes.empty());
  EXPECT_EQ(ReadAll(label), kLabel);
}

}  // namespace
}  // namespace tessera
