// The data-file dialog speaks of its own controls, not of command-line options, and its
// message boxes show Cyrillic column names as the table does.

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <string>

#include "DialogFixture.h"
#include "dialogs/BatchPrintDialog.h"
#include "model/Template.h"
#include "qtsupport/Cp1251.h"

namespace tessera {
namespace {

const std::string kLabel =
    "FS\"ITEM\"\r\nV00,10,N ,\"Article\"\r\nQ120,24\r\nA10,10,0,2,1,1,N,V00\r\nFE\r\n";

class BatchDialogWordsTest : public testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    label_.LoadFromText(kLabel);
  }
  QString WriteCsv(const std::string& bytes) {
    const std::string path = Dir() + "/rows.csv";
    std::ofstream(path, std::ios::binary) << bytes;
    return QString::fromStdString(path);
  }

  TTemplate label_;
};

TEST_F(BatchDialogWordsTest, AMissingColumnIsExplainedInTheDialogsWordsAndReadableText) {
  TfBatchPrint dialog(label_, {1, 1});
  ASSERT_TRUE(dialog.LoadDataFile(WriteCsv("Получатель,Город\nИванов,Рига\n")));
  QTest::mouseClick(dialog.bPrintAll, Qt::LeftButton);
  ASSERT_EQ(host_.errors.size(), 1u);
  const QString box = FromCp1251(host_.errors[0]);
  EXPECT_TRUE(box.contains("\"Получатель\"")) << box.toStdString();
  EXPECT_TRUE(box.contains("choose its column under \"Columns\"")) << box.toStdString();
  EXPECT_FALSE(box.contains("--map"));
  EXPECT_EQ(dialog.lStatus->text(), box);
}

TEST_F(BatchDialogWordsTest, AWrongEncodingSaysWhichChoiceToMake) {
  TfBatchPrint dialog(label_, {1, 1});
  // "Article" and a Windows-1251 value read as UTF-8.
  EXPECT_FALSE(dialog.LoadDataFile(WriteCsv("Article\n\xC8\xE2\xE0\xED\xEE\xE2\n")));
  const QString status = dialog.lStatus->text();
  EXPECT_TRUE(status.contains("choose Windows-1251 under \"Encoding\"")) << status.toStdString();
  EXPECT_FALSE(status.contains("--encoding"));
}

}  // namespace
}  // namespace tessera
