// "Properties": filling from and writing back to every element kind, stored defaults,
// references, the text preview, choosing a picture and storing it in the printer.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include <functional>
#include <memory>

#include "DialogFixture.h"
#include "dialogs/PropertyDialog.h"
#include "dialogs/pages/BarcodePage.h"
#include "dialogs/pages/BoxPage.h"
#include "dialogs/pages/ImagePage.h"
#include "dialogs/pages/LinePage.h"
#include "dialogs/pages/TextPage.h"
#include "emulator/VirtualPrinter.h"
#include "image/PcxFixture.h"
#include "link/CPrinter.h"
#include "link/Inventory.h"
#include "model/ElementKinds.h"
#include "model/PrinterBarCode.h"
#include "model/PrinterBox.h"
#include "model/PrinterImage.h"
#include "model/PrinterLine.h"
#include "model/PrinterText.h"
#include "platform/Errors.h"
#include "platform/SettingsStore.h"

namespace tessera {
namespace {

// Shorthands that fetch a dialog's page by its type through PageOf, so each test can reach that
// page's controls directly; PageOf also reaches pages whose tabs are hidden.
TTextPage& Text(TfProp& dialog) {
  return dialog.PageOf<TTextPage>();
}
TBarcodePage& Barcode(TfProp& dialog) {
  return dialog.PageOf<TBarcodePage>();
}
TLinePage& Line(TfProp& dialog) {
  return dialog.PageOf<TLinePage>();
}
TBoxPage& Box(TfProp& dialog) {
  return dialog.PageOf<TBoxPage>();
}
TImagePage& Image(TfProp& dialog) {
  return dialog.PageOf<TImagePage>();
}

// Adds a scratch folder and two picture helpers to DialogTest; host_, inherited from DialogTest,
// collects the messages, errors and status texts the dialogs would have shown.
class PropertyDialogTest : public testing::DialogTest {
 protected:
  // A width x height picture with a black frame, as a PCX file in the scratch folder.
  std::string WritePicture(const std::string& name, int width, int height) {
    // Every dot starts true and the frame dots are set false; the picture tests read those back as
    // black at (0,0) and white at the centre. Width and height must be at least 1, since the frame
    // rows and columns are indexed from both ends.
    std::vector<std::vector<bool>> rows(height, std::vector<bool>(width, true));
    // For a height of 1 the top and bottom rows are the same row, so a 1x1 picture is a single
    // frame dot.
    for (int x = 0; x < width; ++x) rows[0][x] = rows[height - 1][x] = false;
    for (int y = 0; y < height; ++y) rows[y][0] = rows[y][width - 1] = false;
    return scratch_.Write(name, testing::OneBitPcx(rows));
  }

  // Visits every dot of the bitmap and adds IsBlack's result as 0 or 1, so the count grows with
  // the amount of ink in a preview.
  static int BlackDots(const TBitmap& bitmap) {
    int n = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x) n += bitmap.IsBlack(x, y);
    return n;
  }

  // Holds the files the pictures are written to; Write returns the full path that is passed to the
  // dialogs.
  testing::TScratchDir scratch_;
};

// Each case builds an element, opens its page, makes a change and cancels, then opens it again and
// presses OK with no change; both times the emitted line must equal the snapshot, so filling the
// controls and writing them back lose nothing.
TEST_F(PropertyDialogTest, EveryKindReadsBackUnchangedOnOkAndCancelWritesNothing) {
  struct Case {
    int page;
    std::function<TElementPtr()> make;
    std::function<void(TfProp&)> change;
  };
  // One case for each of the five pages; the image case has no change to make before Cancel.
  const Case cases[] = {
      {ppText,
       [] {
         auto e = std::make_unique<TPrinterText>(16, 40);
         // The parsed line also sets the position, so for the barcode below the constructor's 0,0
         // is replaced by 24,100.
         e->ParseLine("16,40,2,3,2,3,R,\"ABC\"");
         return e;
       },
       [](TfProp& d) { Text(d).eText->setText("changed"); }},
      {ppBarcode,
       [] {
         auto e = std::make_unique<TPrinterBarCode>(0, 0);
         e->ParseLine("24,100,1,3C,2,5,60,B,\"12345\"");
         return e;
       },
       [](TfProp& d) { Barcode(d).seH->setValue(200); }},
      {ppLine,
       [] {
         // A negative position and a negative DY check that the OK round trip keeps values outside
         // any spin box's usual range.
         auto e = std::make_unique<TPrinterLine>(-5, 7);
         e->DX = 300;
         e->DY = -20;
         e->XorMode = true;
         return e;
       },
       [](TfProp& d) { Line(d).chbisXor->setChecked(true); }},
      {ppBox,
       [] {
         auto e = std::make_unique<TPrinterBox>(8, 9);
         e->Right = 2000;
         e->Bottom = 90;
         e->Thickness = 12;
         return e;
       },
       [](TfProp& d) { Box(d).seWidth->setValue(1); }},
      {ppImage,
       [] {
         auto e = std::make_unique<TPrinterImage>(32, 48);
         e->Name = "LOGO";
         e->Width = 44;
         e->Height = 22;
         return e;
       },
       [](TfProp&) {}},
  };
  for (const Case& c : cases) {
    TElementPtr element = c.make();
    // The emitted line serves as a snapshot of every field that reaches the printer.
    const std::string before = element->EmitLine("");
    {
      // The inner scope destroys the dialog before the element is compared.
      TfProp dialog(c.page, element.get(), nullptr);
      EXPECT_EQ(dialog.PageControl1->currentIndex(), c.page);
      // Only the tab of the requested page may be visible, whatever its number.
      for (int i = 0; i < dialog.PageControl1->count(); ++i)
        EXPECT_EQ(dialog.PageControl1->isTabVisible(i), i == c.page) << c.page;
      // The change goes into the controls only; Cancel must keep it out of the element.
      c.change(dialog);
      dialog.bCancel->click();
    }
    EXPECT_EQ(element->EmitLine(""), before) << "Cancel, page " << c.page;
    {
      // A fresh dialog without any change: OK writes every control back and must reproduce the
      // same line.
      TfProp dialog(c.page, element.get(), nullptr);
      dialog.bOk->click();
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(element->EmitLine(""), before) << "OK, page " << c.page;
  }
}

// Every kind of the kind table that has a page opens it alone and writes its line back
// unchanged: a new kind without its page here fails.
TEST_F(PropertyDialogTest, EveryKindOfTheTableHasItsPage) {
  // Kinds whose Page is ppNone have no properties page and are skipped.
  for (const TElementKind& kind : ElementKinds()) {
    if (kind.Page == ppNone) continue;
    SCOPED_TRACE(kind.Name);
    TElementPtr element = kind.Create(0, 0);
    // Each kind's Example line fills the fields, so the round trip checks real values rather than
    // the constructor's.
    element->ParseLine(kind.Example);
    const std::string before = element->EmitLine("");
    TfProp dialog(kind.Page, element.get(), nullptr);
    EXPECT_EQ(dialog.PageControl1->currentIndex(), kind.Page);
    EXPECT_TRUE(dialog.PageControl1->isTabVisible(kind.Page));
    // The page table's row builds the page of that number, shown in its own tab.
    EXPECT_EQ(dialog.CurrentPage().Number(), kind.Page);
    EXPECT_EQ(dialog.PageControl1->currentWidget(), &dialog.CurrentPage());
    dialog.bOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(element->EmitLine(""), before);
  }
}

// In the parsed line the fields after the position are rotation 2, font 3, multipliers 2 and 3,
// then R, as the checks below show.
TEST_F(PropertyDialogTest, ControlsShowTheFieldsAndOkWritesTheChanges) {
  TPrinterText text(0, 0);
  text.ParseLine("16,40,2,3,2,3,R,\"ABC\"");
  {
    TfProp dialog(ppText, &text, nullptr);
    EXPECT_EQ(Text(dialog).eText->text(), "ABC");
    EXPECT_TRUE(Text(dialog).chbR->isChecked());
    EXPECT_EQ(Text(dialog).cbFS->currentText(), "12x20");
    EXPECT_EQ(Text(dialog).cbTextRot->currentText(), "180 degree");
    EXPECT_EQ(Text(dialog).seMY->value(), 3);
    Text(dialog).eText->setText(QString::fromUtf8("Цена"));
    // Index 0 writes font 1, so the font number is the list index plus one.
    Text(dialog).cbFS->setCurrentIndex(0);
    Text(dialog).seLX->setValue(700);  // beyond the page: held at its last dot
    dialog.bOk->click();
  }
  // The edit's Cyrillic text reaches the element as single-byte codes, wrapped in double quotes.
  EXPECT_EQ(text.Data, "\"\xD6\xE5\xED\xE0\"");
  EXPECT_EQ(text.Font, 1);
  // 700 is held at the box's maximum of 607, and that value is what OK writes.
  EXPECT_EQ(text.X, 607);

  // Elements may lie beyond the print width, or anywhere a template put them: OK alone
  // keeps every position, also one outside the boxes' ranges.
  for (int x : {448, 900}) {
    TPrinterText wide(0, 0);
    wide.X = x;
    wide.Y = 5000;
    TfProp dialog(ppText, &wide, nullptr);
    // The dialog is shown so that OK runs as it would on screen.
    dialog.show();
    dialog.bOk->click();
    EXPECT_EQ(wide.X, x);
    EXPECT_EQ(wide.Y, 5000);
  }

  TPrinterLine line(10, 20);
  line.DX = 5;
  {
    TfProp dialog(ppLine, &line, nullptr);
    EXPECT_TRUE(Line(dialog).chbisXor->isChecked()) << "a black line";
    // The box is checked while XorMode is false, so unchecking it writes XorMode true: the box
    // shows the opposite of the field.
    Line(dialog).chbisXor->setChecked(false);
    // The length box writes DX, and a negative value is kept.
    Line(dialog).seLW->setValue(-70);
    dialog.bOk->click();
  }
  EXPECT_TRUE(line.XorMode);
  EXPECT_EQ(line.DX, -70);
  // Opening a page for an element of another kind throws ETessera instead of filling the wrong
  // controls.
  EXPECT_THROW(TfProp(ppBox, &line, nullptr), ETessera) << "a line does not belong on the Box page";

  TPrinterBox box(8, 16);
  {
    TfProp dialog(ppBox, &box, nullptr);
    Box(dialog).seRight->setValue(200);
    Box(dialog).seBottom->setValue(96);
    // The width box holds 100 at 80, and the emitted line carries that 80 as its third number.
    Box(dialog).seWidth->setValue(100);  // held at 80
    dialog.bOk->click();
  }
  EXPECT_EQ(box.EmitLine(""), "X8,16,80,200,96\r\n");
}

TEST_F(PropertyDialogTest, BarcodeStylesGiveTheirTypeCodes) {
  const struct {
    const char* style;
    const char* code;
  } cases[] = {{"EAN 13", "E30"},
               {"EAN 8", "E80"},
               {"Code 39", "3"},
               {"Code 39 checksum", "3C"},
               {"UPC-A", "UA"}};
  for (const auto& c : cases) {
    TPrinterBarCode barcode(0, 0);
    TfProp dialog(ppBarcode, &barcode, nullptr);
    Barcode(dialog).sbBar->setCurrentText(c.style);
    // ASSERT stops the case when the style text is not an item of the list, since setCurrentText
    // would then leave the old selection.
    ASSERT_EQ(Barcode(dialog).sbBar->currentText(), c.style);
    dialog.bOk->click();
    EXPECT_EQ(barcode.KindCode(), c.code) << c.style;
    // Reopening maps the stored code back to the same style, so the mapping works both ways.
    TfProp again(ppBarcode, &barcode, nullptr);
    EXPECT_EQ(Barcode(again).sbBar->currentText(), c.style);
  }
  // A code the list does not know stays as it was read.
  TPrinterBarCode unknown(0, 0);
  unknown.ParseLine("0,0,0,Q9,1,2,10,N,\"1\"");
  {
    TfProp dialog(ppBarcode, &unknown, nullptr);
    // A code missing from the list shows no selection, and OK then leaves the element's code
    // alone.
    EXPECT_EQ(Barcode(dialog).sbBar->currentIndex(), -1);
    dialog.bOk->click();
  }
  EXPECT_EQ(unknown.KindCode(), "Q9");
}

// "Set Default" is for elements still to be drawn: an existing element's dialog shows and
// keeps the element's own values.
TEST_F(PropertyDialogTest, StoredLabelDefaultsGoToNewElementsOnly) {
  TPrinterText first(0, 0);
  {
    // Set Default stores the page's current choices under kFontPropertyKey in the user settings;
    // the element itself is not what gets checked here.
    TfProp dialog(ppText, &first, nullptr);
    dialog.show();
    // isVisible only reports true once the dialog is shown, hence the show() call.
    EXPECT_TRUE(dialog.btnDefault->isVisible());
    Text(dialog).seMX->setValue(2);
    Text(dialog).cbFS->setCurrentIndex(1);
    Text(dialog).cbTextRot->setCurrentIndex(1);
    dialog.btnDefault->click();
  }
  const auto key = TSettingsKey::Open(TSettingsRoot::User, kFontPropertyKey, false);
  ASSERT_TRUE(key);
  std::string stored_text;
  EXPECT_EQ(key->ReadString("Text", stored_text), TValueStatus::Ok);
  EXPECT_EQ(stored_text, "Text");

  TPrinterText text(0, 0);
  text.ParseLine("16,40,0,4,5,1,N,\"BIG\"");
  {
    // The dialog shows the parsed values 5 and 14x24, not the defaults just stored, and OK writes
    // those same values back.
    TfProp dialog(ppText, &text, nullptr);
    dialog.show();
    EXPECT_EQ(Text(dialog).seMX->value(), 5);
    EXPECT_EQ(Text(dialog).cbFS->currentText(), "14x24");
    dialog.bOk->click();
  }
  EXPECT_EQ(text.XMul, 5);
  EXPECT_EQ(text.Font, 4);
  EXPECT_EQ(text.Rotation, 0);

  TPrinterText drawn(0, 0);
  // A newly drawn element takes the stored defaults: multiplier 2, list index 1 giving font 2,
  // rotation index 1.
  ApplyElementDefaults(drawn);
  EXPECT_EQ(drawn.XMul, 2);
  EXPECT_EQ(drawn.Font, 2);
  EXPECT_EQ(drawn.Rotation, 1);
}

TEST_F(PropertyDialogTest, BarcodeDefaultsAreBroughtIntoRangeAndMissingOnesSkipped) {
  // The defaults are written straight into the settings so that ApplyElementDefaults can be
  // checked without a dialog.
  auto key = *TSettingsKey::Open(TSettingsRoot::User, kFontPropertyKey, true);
  key.WriteInteger("W1", 3);
  key.WriteInteger("W2", 99);  // brought into the field's range
  key.WriteInteger("BK", 4);   // "H" is missing: the height stays
  TPrinterBarCode barcode(0, 0);
  barcode.Height = 40;
  ApplyElementDefaults(barcode);
  EXPECT_EQ(barcode.Narrow, 3);
  // The stored 99 for W2 is held at 16 when applied.
  EXPECT_EQ(barcode.Wide, 16);
  EXPECT_EQ(barcode.Height, 40);
  // The stored number for BK is turned into a style through BarcodeStyleKind.
  EXPECT_EQ(barcode.Kind, BarcodeStyleKind(4));

  // Lines, boxes and images have no defaults, and their pages no "Set Default".
  TPrinterLine line(0, 0);
  TfProp dialog(ppLine, &line, nullptr);
  dialog.show();
  // The line page shows no Set Default button even on a visible dialog.
  EXPECT_FALSE(dialog.btnDefault->isVisible());
}

TEST_F(PropertyDialogTest, ReferencesAreAppendedToTheText) {
  TPrinterText text(0, 0);
  text.Data = "\"Lot\"";
  TPrinterBarCode barcode(0, 0);
  barcode.Data = "\"\"";
  std::vector<int> modes;
  // Each chooser call records the mode its button asks for and returns the current answer;
  // changing answer between clicks changes what gets appended.
  TPageChoice answer{2, 12};
  auto chooser = [&](int mode) {
    modes.push_back(mode);
    return answer;
  };
  {
    TfProp dialog(ppBarcode, &barcode, nullptr);
    dialog.choose_reference = chooser;
    // The answer {2, 12} appends a space, C12 in double quotes and another space to the empty
    // data.
    Barcode(dialog).BitBtn3->click();
    answer = {2, -1};
    // With a negative second number the choice counts as cancelled and nothing is appended.
    Barcode(dialog).BitBtn3->click();
    dialog.bOk->click();
  }
  EXPECT_EQ(barcode.Data, "\" \"C12\" \"");
  {
    TfProp dialog(ppText, &text, nullptr);
    dialog.choose_reference = chooser;
    // Here the number is padded to two digits, giving V03.
    answer = {1, 3};
    Text(dialog).bCoun->click();
    answer = {-1, -1};
    Text(dialog).bCoun->click();
    dialog.bOk->click();
  }
  EXPECT_EQ(text.Data, "\"Lot \"V03\" \"");
  // The barcode button asks with mode 2 and the text counter button with mode 1, once per click.
  EXPECT_EQ(modes, (std::vector<int>{2, 2, 1, 1}));
}

TEST_F(PropertyDialogTest, DateTimeLinesGoToThePreambleAndEarlierOnesStay) {
  TPrinterText text(0, 0);
  text.Data = "\"Made\"";
  std::string answer = "TDDD-ME-Y2";
  {
    TfProp dialog(ppText, &text, nullptr);
    // The hook replaces the real date/time dialog; an empty answer counts as cancelled.
    dialog.ask_date_time = [&] { return answer; };
    Text(dialog).bDT->click();
    // Only TD in quotes goes into the text; the full command line goes to the preamble when OK is
    // pressed.
    EXPECT_EQ(Text(dialog).eText->text(), "Made \"TD\" ");
    answer.clear();  // cancelled: nothing changes
    Text(dialog).bDT->click();
    EXPECT_EQ(Text(dialog).eText->text(), "Made \"TD\" ");
    dialog.bOk->click();
  }
  EXPECT_EQ(text.Data, "\"Made \"TD\" \"");
  EXPECT_EQ(text.Preamble, "TDDD-ME-Y2\r\n");
  {
    TfProp dialog(ppText, &text, nullptr);
    answer = "TTH:M";
    dialog.ask_date_time = [&] { return answer; };
    Text(dialog).bDT->click();
    dialog.bOk->click();
  }
  // A second dialog appends its line after the earlier one, each ending in CR LF.
  EXPECT_EQ(text.Preamble, "TDDD-ME-Y2\r\nTTH:M\r\n");
  {
    TfProp dialog(ppText, &text, nullptr);
    dialog.bOk->click();
  }
  EXPECT_EQ(text.Preamble, "TDDD-ME-Y2\r\nTTH:M\r\n") << "confirming again keeps them";
  // The emitted line starts with the preamble lines, followed by the text command beginning with
  // A.
  EXPECT_EQ(text.EmitLine("").rfind("TDDD-ME-Y2\r\nTTH:M\r\nA", 0), 0u);
}

TEST_F(PropertyDialogTest, PreviewFollowsFontAndMultipliers) {
  TPrinterText text(0, 0);
  text.Data = "\"HI\"";
  TfProp dialog(ppText, &text, nullptr);
  // The page builds the preview as soon as it is filled, with no need to show the dialog.
  const TBitmap& preview = Text(dialog).PreviewPicture();
  ASSERT_FALSE(preview.Empty());
  EXPECT_TRUE(preview.IsBlack(0, 0)) << "framed";
  // A dot near the bottom middle is white, so the text does not reach the frame there.
  EXPECT_FALSE(preview.IsBlack(preview.Width() / 2, preview.Height() - 2));
  const int small = BlackDots(preview);
  const int32_t small_width = TextPreviewBitmap().Width();
  Text(dialog).seMX->setValue(2);
  // TextPreviewBitmap gives the unframed text picture whose width is compared; doubling the X
  // multiplier turns a width w into 2w - 1.
  EXPECT_EQ(TextPreviewBitmap().Width(), small_width * 2 - 1);  // the 1-dot gap is not scaled
  Text(dialog).seMY->setValue(2);
  // The Y multiplier also adds black dots, so the count must grow again.
  const int doubled = BlackDots(Text(dialog).PreviewPicture());
  EXPECT_GT(doubled, small);
  Text(dialog).eText->setText("HIHIHI");  // typing rebuilds it
  EXPECT_GT(BlackDots(Text(dialog).PreviewPicture()), doubled);
  Text(dialog).cbFS->setCurrentIndex(3);
  // List index 3 is a taller font than 24 dots.
  EXPECT_GT(TextPreviewBitmap().Height(), 24);
}

TEST_F(PropertyDialogTest, ChoosingAPictureNamesItAndEstimatesItsSize) {
  // Opened with no element, as for a new picture; Upload stays disabled until a picture is loaded.
  TfProp dialog(ppImage, nullptr, nullptr);
  EXPECT_FALSE(Image(dialog).bUpload->isEnabled());
  const std::string file = WritePicture("A.B.PCX", 100, 100);
  QString asked_dir, asked_file;
  dialog.choose_file = [&](const QString& dir, const QString& name) {
    asked_dir = dir;
    asked_file = name;
    return QString::fromStdString(file);
  };
  // The name is cut at the first dot to A, and one message about the name length is shown; the
  // picture's size then becomes 100x100.
  Image(dialog).bLoadPCX->click();
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0], "Filename lenght must be <= 8 chars !!!");
  EXPECT_TRUE(host_.errors.empty()) << host_.errors.front();
  EXPECT_EQ(Image(dialog).ImageName(), "A");
  EXPECT_EQ(Image(dialog).ImageWidth(), 100);
  EXPECT_EQ(Image(dialog).ImageHeight(), 100);
  EXPECT_TRUE(Image(dialog).bUpload->isEnabled());
  // The status line shows the estimated size in blocks as soon as a picture is loaded.
  EXPECT_EQ(Image(dialog).StatusBar1->text(), "Picture size : ~6 blocks");
  ASSERT_NE(Image(dialog).Picture(), nullptr);
  // The frame reads as black at (0,0) and the inside as white at (50,50).
  EXPECT_TRUE(Image(dialog).Picture()->IsBlack(0, 0));
  EXPECT_FALSE(Image(dialog).Picture()->IsBlack(50, 50));

  // Choosing again offers the current name; cancelling changes nothing.
  dialog.choose_file = [&](const QString& dir, const QString& name) {
    asked_dir = dir;
    asked_file = name;
    return QString();
  };
  Image(dialog).bLoadPCX->click();
  // The file chooser is offered the current name A, and an empty path leaves everything unchanged.
  EXPECT_EQ(asked_file, "A");
  EXPECT_EQ(Image(dialog).ImageName(), "A");
}

TEST_F(PropertyDialogTest, UnusablePicturesAreRefusedAndTheOldOneStays) {
  TfProp dialog(ppImage, nullptr, nullptr);
  // LoadPicture is called directly here, so its errors are thrown to the test instead of going to
  // the error box.
  Image(dialog).LoadPicture(QString::fromStdString(WritePicture("ONE.PCX", 1, 1)));
  EXPECT_EQ(Image(dialog).StatusBar1->text(), "Picture size : ~1 blocks");
  const std::string junk = scratch_.Write("JUNK.PCX", "not a picture at all");
  try {
    Image(dialog).LoadPicture(QString::fromStdString(junk));
    FAIL() << "no error";
  } catch (const ETessera& e) {
    // The error text is the full path followed by " is invalid pcx file.".
    EXPECT_EQ(std::string(e.what()), junk + " is invalid pcx file.");
  }
  const std::string quoted = WritePicture("Q\"T.PCX", 8, 8);
  // A double quote in the file name is refused, because the name would end up inside a quoted
  // command.
  EXPECT_THROW(Image(dialog).LoadPicture(QString::fromStdString(quoted)), ETessera);
  // After both failures the earlier name and size are still the ones in effect.
  EXPECT_EQ(Image(dialog).ImageName(), "ONE");
  EXPECT_EQ(Image(dialog).ImageWidth(), 1);

  // Through the button the errors reach the error box.
  dialog.choose_file = [&](const QString&, const QString&) {
    return QString::fromStdString(quoted);
  };
  // Through the button the same refusal reaches host_.errors as one error that mentions the double
  // quote.
  Image(dialog).bLoadPCX->click();
  ASSERT_EQ(host_.errors.size(), 1u);
  EXPECT_NE(host_.errors[0].find("double quote"), std::string::npos) << host_.errors[0];
}

TEST_F(PropertyDialogTest, ImagePageWritesNameSizeAndPictureOnlyToAnElement) {
  TPrinterImage image(0, 0);
  image.Name = "OLD";
  image.Bitmap = std::make_unique<TBitmap>(3, 2, clBlack);
  image.Width = 30;
  image.Height = 20;
  {
    TfProp dialog(ppImage, &image, nullptr);
    EXPECT_EQ(Image(dialog).ImageName(), "OLD");
    // The element's stored Width of 30 is shown, not its 3-dot bitmap's width, while Picture still
    // shows that bitmap.
    EXPECT_EQ(Image(dialog).ImageWidth(), 30) << "the element's size wins over its bitmap's";
    ASSERT_NE(Image(dialog).Picture(), nullptr);
    EXPECT_EQ(Image(dialog).Picture()->Width(), 3);
    Image(dialog).LoadPicture(QString::fromStdString(WritePicture("NEW.PCX", 40, 24)));
    dialog.bOk->click();
  }
  // OK writes the new name, bitmap and size into the element.
  EXPECT_EQ(image.Name, "NEW");
  ASSERT_NE(image.Bitmap, nullptr);
  EXPECT_EQ(image.Bitmap->Width(), 40);
  EXPECT_EQ(image.Width, 40);
  EXPECT_EQ(image.Height, 24);
  // The emitted line carries only the position and the name; size and bitmap stay in the element.
  EXPECT_EQ(image.EmitLine(""), "GG0,0,\"NEW\"\r\n");
}

TEST_F(PropertyDialogTest, UploadStoresThePictureInTheVirtualPrinter) {
  TVirtualPrinterOptions options;
  options.store_dir = scratch_.Path("store");
  // The virtual printer keeps uploaded graphics under store_dir, and the link reaches it through
  // its DevicePath.
  TVirtualPrinter virtual_printer(options);
  virtual_printer.Start();
  // A Transient link, so the test's printer settings are not kept.
  TCPrinter link(TCPrinter::TSettingsMode::Transient);
  link.DevicePath = virtual_printer.DevicePath();

  const std::string file = WritePicture("LOGO.PCX", 100, 100);
  const auto bytes = std::filesystem::file_size(file);
  TfProp dialog(ppImage, nullptr, nullptr);
  // Upload goes through the printer assigned here.
  dialog.printer = &link;
  Image(dialog).LoadPicture(QString::fromStdString(file));
  Image(dialog).bUpload->click();
  EXPECT_TRUE(host_.errors.empty()) << host_.errors.front();
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0], "Picture LOGO uploaded");
  // The upload clears the status line, which shows progress while it runs.
  EXPECT_EQ(Image(dialog).StatusBar1->text(), "");
  // ShowErrors is on again after the upload, whatever the upload set it to meanwhile.
  EXPECT_TRUE(link.ShowErrors);
  EXPECT_TRUE(host_.status.empty()) << "progress goes to the dialog's own status line";

  const TPrinterInventory inventory = ReadPrinterInventory(link);
  ASSERT_TRUE(inventory.Ok) << inventory.Failure;
  ASSERT_EQ(inventory.Graphics.size(), 1u);
  EXPECT_EQ(inventory.Graphics[0].Name, "LOGO");
  // The inventory counts size in 256-byte blocks rounded up; for example a 1300-byte file gives
  // (1300 + 255) / 256 = 6.
  EXPECT_EQ(inventory.Graphics[0].Size, static_cast<int32_t>((bytes + 255) / 256));

  // Uploading again replaces the graphic instead of adding a second one.
  Image(dialog).bUpload->click();
  // A second upload under the same name must leave one graphic, not two.
  EXPECT_EQ(ReadPrinterInventory(link).Graphics.size(), 1u);

  // With the printer gone the error is shown, nothing claims success, errors stay on.
  virtual_printer.Stop();
  host_.messages.clear();
  // With the printer stopped the upload shows exactly one error and no success message, and
  // ShowErrors stays on.
  Image(dialog).bUpload->click();
  EXPECT_EQ(host_.errors.size(), 1u);
  EXPECT_TRUE(host_.messages.empty());
  EXPECT_TRUE(link.ShowErrors);
}

TEST_F(PropertyDialogTest, PageCaptionsSayWhatTheFieldsAre) {
  TPrinterBox box(8, 8);
  TfProp dialog(ppBox, &box, nullptr);
  // Collects the text of every label on a page, hidden tabs included, since findChildren does not
  // depend on visibility.
  auto captions = [](QWidget* page) {
    QStringList texts;
    for (const QLabel* label : page->findChildren<QLabel*>()) texts << label->text();
    return texts;
  };
  EXPECT_TRUE(captions(&Box(dialog)).contains("Line thickness"));
  EXPECT_FALSE(captions(&Box(dialog)).contains("Width"));
  // The barcode page has no preview, so no caption for one.
  EXPECT_FALSE(captions(&Barcode(dialog)).contains("Preview font"));
}

}  // namespace
}  // namespace tessera
