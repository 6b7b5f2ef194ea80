// The windows as a person sees them: the saved run restored, texts that fit their widgets, one
// widget per control, the end of a run and of a failed start-up, and a run's repaints.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextLayout>
#include <fstream>
#include <string>
#include <vector>

#include "app/batch_run_support.h"
#include "app/frm_tamber_splash.h"
#include "common/password.h"
#include "gui/main_window_view.h"
#include "gui/options_window_view.h"
#include "gui/progress_window_view.h"
#include "gui/text.h"
#include "gui_test_support.h"

namespace {

using gui_test::clippedTexts;

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// ---- Start-up, without a database

TEST_F(FrontEndTest, TheSavedSourceOpensOnItsTab) {
  struct Case {
    std::string sourceType;
    int tab;
    std::string idBox, marcBox;
  };
  const Case cases[] = {{"0", 0, "ids.txt", ""}, {"1", 1, "", "ids.txt"}, {"2", 2, "", ""}};
  for (const Case& c : cases) {
    Ini::WriteIniKey("CorvexBasic.INI", "File", "SourceType", c.sourceType);
    Ini::WriteIniKey("CorvexBasic.INI", "File", "Name", "ids.txt");
    Ini::WriteIniKey("CorvexBasic.INI", "Criteria", "BeginBibID", "100");
    Ini::WriteIniKey("CorvexBasic.INI", "Criteria", "EndDate", "20100305");
    ProgramState p;
    frmTamberMain f(p);
    gui::FrontEnd front(p, f);
    ASSERT_TRUE(front.start(""));
    const gui::MainWindowView& view = *front.mainView();
    EXPECT_EQ(view.SSTab1->currentIndex(), c.tab) << c.sourceType;
    EXPECT_EQ(f.SSTab1.Tab(), c.tab) << c.sourceType;
    EXPECT_EQ(gui::formText(view.txtInputFile[0]->text()), c.idBox) << c.sourceType;
    EXPECT_EQ(gui::formText(view.txtInputFile[1]->text()), c.marcBox) << c.sourceType;
    EXPECT_EQ(view.txtVoyagerID[0]->text(), "100") << c.sourceType;
    EXPECT_EQ(view.updYear[1]->value(), 2010) << c.sourceType;
    EXPECT_EQ(view.updMonth[1]->value(), 3) << c.sourceType;
    EXPECT_EQ(view.updDay[1]->value(), 5) << c.sourceType;
  }
}

TEST_F(FrontEndTest, EachDatePartIsOneSpinBoxInStepWithTheForm) {
  frontEnd->start("");
  gui::MainWindowView& view = *frontEnd->mainView();
  QWidget* criteria = view.SSTab1->widget(2);
  // Six spin boxes and no other box for the dates: the line edits are the IDs, operators, 035.
  EXPECT_EQ(criteria->findChildren<QSpinBox*>().size(), 6);
  EXPECT_EQ(criteria->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly).size(), 4);
  for (std::size_t i = 0; i < 2; ++i) {
    view.updMonth[i]->stepDown();  // January down to December
    EXPECT_EQ(view.updMonth[i]->value(), 12);
    EXPECT_EQ(form->txtMonth[i].Text(), "12");
    view.updDay[i]->stepDown();  // 1 down to the month's last day
    EXPECT_EQ(view.updDay[i]->value(), 31);
    EXPECT_EQ(form->txtDay[i].Text(), "31");
    EXPECT_EQ(std::to_string(view.updYear[i]->value()), form->txtYear[i].Text());
  }
  // The number boxes are locked: only the arrows change a date.
  QKeyEvent seven(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, "7");
  QCoreApplication::sendEvent(view.updDay[0], &seven);
  EXPECT_EQ(view.updDay[0]->value(), 31);
}

TEST_F(FrontEndTest, TextsFitTheirWidgetsAtTheStartingSizes) {
  frontEnd->start("");
  gui::MainWindowView& main = *frontEnd->mainView();
  const char* names[] = {"main_window_ids", "main_window_marc", "main_window_criteria"};
  for (int tab = 0; tab < 3; ++tab) {
    main.SSTab1->setCurrentIndex(tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(clippedTexts(main), std::vector<std::string>{}) << names[tab];
    screenshot(main, names[tab]);
  }
  EXPECT_GE(main.width(), 10170 / 15);

  main.mnuOptions->trigger();
  gui::OptionsWindowView& options = *frontEnd->optionsView();
  QCoreApplication::processEvents();
  EXPECT_EQ(clippedTexts(options), std::vector<std::string>{});
  EXPECT_GE(options.width(), 8400 / 15);
  // The folder boxes take the room the labels leave.
  for (const QLineEdit* folder : {options.txtVoyagerPath, options.txtValidationPath, options.txtFolderForReports})
    EXPECT_GT(folder->width(), options.width() * 2 / 5);
  screenshot(options, "options_window_start");
  // The path boxes stretch with the window.
  const int before = options.txtValidationPath->width();
  options.resize(options.width() + 200, options.height());
  QCoreApplication::processEvents();
  EXPECT_EQ(options.txtValidationPath->width(), before + 200);
}

TEST_F(FrontEndTest, AStartUpErrorIsNamedAndEndsTheProgram) {
  program->createResultWindows = [](ProgramState&) { platform::raise(7, "Test", "Out of memory"); };
  EXPECT_FALSE(frontEnd->start(""));
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].text, "Error 7 (Test): Out of memory");
  EXPECT_EQ(frontEnd->mainView(), nullptr);
}

// A long text that the verification writes into the progress label wraps within the label.
TEST_F(FrontEndTest, ALongProgressTextWrapsWithinItsLabel) {
  frmTamberSplash splash;
  splash.Form_Load();
  gui::ProgressWindowView view(splash);
  splash.setLabel(splash.lblRecordsChanged,
                  "(51) A LIST OF THE CHARACTERS AND THE CHARACTER SEQUENCES WHICH MIGHT BE ENCOUNTERED IN THE "
                  "MARCMAKR INPUT FILE WITH THEIR MEANINGS AND THE FORMS THAT THE PROGRAM WRITES FOR EACH OF THEM");
  view.refresh();
  view.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(view.lblRecordsChanged->wordWrap());
  EXPECT_EQ(clippedTexts(view), std::vector<std::string>{});
  EXPECT_TRUE(view.rect().contains(view.lblRecordsChanged->geometry()));
  // The lines that fit, the last one ending in an ellipsis: none cut in half.
  EXPECT_TRUE(view.lblRecordsChanged->text().startsWith("(51) A LIST OF THE CHARACTERS"));
  EXPECT_TRUE(view.lblRecordsChanged->text().endsWith(QChar(0x2026)));
  gui_test::screenshot(view, "progress_window_long_text");
}

// ---- Runs through the window, on the sample database

class WindowRunTest : public BatchRunTest {
 protected:
  void SetUp() override {
    BatchRunTest::SetUp();
    gui_test::application();
    services = std::make_unique<gui::InstalledServices>(false);
    frontEnd = std::make_unique<gui::FrontEnd>(*program, *main);
  }
  void TearDown() override {
    frontEnd.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    services.reset();
    BatchRunTest::TearDown();
  }
  // A MARC file of the sample's two novels, repeated.
  std::string novels(int times) {
    std::ifstream in(std::string(CORVEX_DATA_DIR) + "/samples/two-novels.mrc", std::ios::binary);
    const std::string two(std::istreambuf_iterator<char>(in), {});
    std::string text;
    for (int i = 0; i < times; ++i) text += two;
    return writeFile("novels.mrc", text);
  }
  void saveMarcRun(const std::string& file) {
    setKey("File", "SourceType", "1");
    setKey("File", "Name", file);
  }

  std::unique_ptr<gui::InstalledServices> services;
  std::unique_ptr<gui::FrontEnd> frontEnd;
};

TEST_F(WindowRunTest, PerformOnASavedMarcFileRunStartsItAndNamesTheReport) {
  const std::string file = novels(1);
  saveMarcRun(file);
  ASSERT_TRUE(frontEnd->start(""));
  gui::MainWindowView& view = *frontEnd->mainView();
  EXPECT_EQ(view.SSTab1->currentIndex(), 1);
  EXPECT_EQ(gui::formText(view.txtInputFile[1]->text()), file);
  gui_test::screenshot(view, "main_window_saved_marc_run");
  view.mnuPerform->trigger();

  EXPECT_EQ(checks->ids.size(), 2u);
  EXPECT_EQ(outcome().status, RunOutcome::Status::Normal);
  ASSERT_FALSE(sink.messages.empty());
  // The last word before the program ends: where the report went.
  const std::string said = sink.messages.back().text;
  EXPECT_EQ(said, "Report: " + reports + "Corvex." + kStamp + ".Report.txt");
  EXPECT_TRUE(main->EndRequested());

  gui::ProgressWindowView& progress = *frontEnd->progressView();
  EXPECT_EQ(progress.lblRecordsRetrieved->text(), "Read:  2");
  EXPECT_EQ(clippedTexts(progress), std::vector<std::string>{});
  gui_test::screenshot(progress, "progress_window_after_run");
  QMessageBox box(QMessageBox::NoIcon, "Basic Corvex", QString(), QMessageBox::Ok);
  gui::setMessageText(box, said);
  box.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(clippedTexts(box), std::vector<std::string>{});
  // The label's lines, at its width and at any narrower one that still holds the report's file
  // name: none begins inside the file name.
  const QLabel* label = box.findChild<QLabel*>("qt_msgbox_label");
  ASSERT_NE(label, nullptr);
  const QString shown = label->text();
  const qsizetype name = shown.lastIndexOf(u'/') + 1;
  EXPECT_EQ(QString(shown.mid(name)).remove(QChar(0x2060)), "Corvex." + gui::qtText(kStamp) + ".Report.txt");
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  const int narrowest = label->fontMetrics().horizontalAdvance(shown.mid(name)) + 2;
  for (int width = label->contentsRect().width(); width >= narrowest; width -= 3) {
    QTextLayout layout(shown, label->font());
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      EXPECT_FALSE(line.textStart() > name && line.textStart() < shown.size()) << width << " " << line.textStart();
    }
    layout.endLayout();
  }
  gui_test::screenshot(box, "run_end_message");
}

// The run hides the main window before it asks about the character set of a MARC file.
TEST_F(WindowRunTest, TheMainWindowIsHiddenBeforeTheCharacterSetQuestion) {
  struct Watching : platform::MessageSink {
    int show(const std::string& text, int style, const std::string& title) override {
      if (text == "Force CharSetIn to 'M'?") {
        ++asked;
        mainShown = view && view->isVisible();
      }
      return next->show(text, style, title);
    }
    platform::MessageSink* next = nullptr;
    const QWidget* view = nullptr;
    int asked = 0;
    bool mainShown = true;
  } watching;
  frontEnd.reset();
  watching.next = platform::setMessageSink(&watching);
  frontEnd = std::make_unique<gui::FrontEnd>(*program, *main);
  saveMarcRun(novels(1));
  ASSERT_TRUE(frontEnd->start(""));
  watching.view = frontEnd->mainView();
  EXPECT_TRUE(watching.view->isVisible());
  frontEnd->mainView()->mnuPerform->trigger();
  EXPECT_EQ(watching.asked, 1);
  EXPECT_FALSE(watching.mainShown);
  frontEnd.reset();
  platform::setMessageSink(watching.next);
}

// Settings without a write password: OK asks for it, the typed password keeps both lists, and
// OK then saves.
TEST_F(WindowRunTest, TypingTheAskedPasswordKeepsTheListsAndOkSaves) {
  setKey("Connection", "VoyagerPath", "/opt/voyager/");
  ASSERT_TRUE(frontEnd->start(""));
  frontEnd->mainView()->mnuOptions->trigger();
  gui::OptionsWindowView& options = *frontEnd->optionsView();
  const int libraries = options.lstOwningLibrary->count();
  const int locations = options.cmbHappening->count();
  ASSERT_GT(libraries, 0);
  ASSERT_GT(locations, 0);
  options.Command1[2]->click();
  ASSERT_FALSE(sink.messages.empty());
  EXPECT_EQ(sink.messages.back().text, "You must supply a Voyager user password.");
  sink.messages.clear();
  QTest::keyClicks(options.txtWritePWD, "secret");
  EXPECT_EQ(options.lstOwningLibrary->count(), libraries);
  EXPECT_EQ(options.cmbHappening->count(), locations);
  EXPECT_TRUE(options.lstOwningLibrary->isEnabled());
  options.Command1[2]->click();
  for (const auto& m : sink.messages) ADD_FAILURE() << "said: " << m.text;
  EXPECT_EQ(frontEnd->optionsView(), nullptr);
  EXPECT_EQ(Password::Unscramble(key("Write", "PWD")), "secret");
}

// A connection box typed away and back with the keys empties both lists: OK loads them again
// and saves, whether the detour was only typed or tried with OK first.
TEST_F(WindowRunTest, ABoxTypedBackGetsItsListsBackAndOkSaves) {
  setKey("Connection", "VoyagerPath", "/opt/voyager/");
  setKey("Write", "PWD", Password::Scramble("secret"));
  struct Case {
    const char* name;
    QLineEdit* gui::OptionsWindowView::*box;
    const char* detour;  // typed over the whole text, then tried with OK; empty: "x" and BackSpace
    const char* refusal;
  };
  const Case cases[] = {
      {"typed and erased", &gui::OptionsWindowView::txtDSN, "", nullptr},
      {"operator without locations", &gui::OptionsWindowView::txtWriteUID, "nobody",
       "There don't seem to be any Voyager happening locations defined for this operator."},
  };
  ASSERT_TRUE(frontEnd->start(""));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink.messages.clear();
    frontEnd->mainView()->mnuOptions->trigger();
    gui::OptionsWindowView& options = *frontEnd->optionsView();
    const int libraries = options.lstOwningLibrary->count();
    const int locations = options.cmbHappening->count();
    ASSERT_GT(libraries, 0);
    ASSERT_GT(locations, 0);
    QLineEdit* box = options.*c.box;
    const QString value = box->text();
    box->setFocus();
    if (*c.detour == 0) {
      QTest::keyClick(box, Qt::Key_End);
      QTest::keyClicks(box, "x");
      EXPECT_EQ(options.cmbHappening->count(), 0);
      QTest::keyClick(box, Qt::Key_Backspace);
    } else {
      box->selectAll();
      QTest::keyClicks(box, c.detour);
      EXPECT_EQ(options.cmbHappening->count(), 0);
      options.Command1[2]->click();
      ASSERT_EQ(sink.messages.size(), 1u);
      EXPECT_EQ(sink.messages[0].text, c.refusal);
      sink.messages.clear();
      box->selectAll();
      QTest::keyClicks(box, value);
    }
    EXPECT_EQ(box->text(), value);
    EXPECT_EQ(options.cmbHappening->count(), 0);
    options.Command1[2]->click();
    for (const auto& m : sink.messages) ADD_FAILURE() << "said: " << m.text;
    EXPECT_EQ(frontEnd->optionsView(), nullptr);
    EXPECT_EQ(key("Write", "UID"), "cat1");
    EXPECT_EQ(key("Miscellaneous", "OwningLibraryString"), "1");
    EXPECT_EQ(key("Miscellaneous", "Happening"), std::to_string(program->settings.happeningLocation));
    EXPECT_GT(program->settings.happeningLocation, 0);
    EXPECT_EQ(static_cast<int>(program->loaded.libraries.size()), libraries);
    EXPECT_EQ(static_cast<int>(program->loaded.locations.size()), locations);
  }
}

// A closed options window's view is deleted once control returns; the next Options command
// destroys its form before that. The old view's widgets then reach no form: focus and keys
// given to them change nothing (a sanitized build reports a use of the freed form otherwise).
TEST_F(WindowRunTest, AClosedOptionsViewReachesNoForm) {
  ASSERT_TRUE(frontEnd->start(""));
  frontEnd->mainView()->mnuOptions->trigger();
  QPointer<gui::OptionsWindowView> closed = frontEnd->optionsView();
  ASSERT_TRUE(closed);
  QPointer<QLineEdit> box = closed->txtDSN;
  closed->Command1[1]->click();  // Cancel
  EXPECT_EQ(frontEnd->optionsView(), nullptr);
  frontEnd->mainView()->mnuOptions->trigger();
  gui::OptionsWindowView& options = *frontEnd->optionsView();
  const QString dsn = options.txtDSN->text();
  ASSERT_TRUE(closed) << "the test needs the closed view not yet deleted";
  QApplication::setActiveWindow(closed);
  QFocusEvent focusIn(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  QCoreApplication::sendEvent(box, &focusIn);
  QTest::keyClicks(box, "x");
  QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QCoreApplication::sendEvent(box, &focusOut);
  closed->Command1[2]->click();
  EXPECT_EQ(options.txtDSN->text(), dsn);
  EXPECT_EQ(frontEnd->optionsView(), &options);
  EXPECT_TRUE(options.isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(closed);
}

TEST_F(WindowRunTest, AnErrorThatEndsTheRunIsNamedWithTheReport) {
  saveMarcRun(novels(1));
  setKey("Connection", "DSN", "NoSuchSource");  // the reader's connection fails: no guard covers it
  ASSERT_TRUE(frontEnd->start(""));
  frontEnd->mainView()->mnuPerform->trigger();
  // The error when it happens, then, as the program ends, the error with the report's path.
  ASSERT_GE(sink.messages.size(), 2u);
  const std::string error = sink.messages[sink.messages.size() - 2].text;
  EXPECT_EQ(error.rfind("Error ", 0), 0u) << error;
  EXPECT_EQ(sink.messages.back().text, "Run ended early: stopped by an error after 0 records read\n" + error +
                                           "\nReport: " + outcome().reportPath);
  EXPECT_EQ(outcome().status, RunOutcome::Status::EndedEarly);
}

// Cancel in the progress window: the closing box says how the run ended, as the report does.
TEST_F(WindowRunTest, TheClosingBoxOfACancelledRunSaysSo) {
  saveMarcRun(novels(2));
  checks->onRecord = [this](BatchRun&) {
    if (checks->ids.size() == 1) frontEnd->progressView()->Command1->click();
  };
  ASSERT_TRUE(frontEnd->start(""));
  frontEnd->mainView()->mnuPerform->trigger();
  EXPECT_EQ(outcome().status, RunOutcome::Status::EndedEarly);
  ASSERT_FALSE(sink.messages.empty());
  EXPECT_EQ(sink.messages.back().text,
            "Run ended early: cancelled after 1 record read\nReport: " + outcome().reportPath);
}

TEST_F(WindowRunTest, AWindowRunRepaintsTheProgressAFewTimesASecond) {
  constexpr int kRecords = 2000;
  saveMarcRun(novels(kRecords / 2));
  // The verification writes several texts per record into its label, yielding twice after each.
  checks->onRecord = [this](BatchRun& run) {
    frmTamberSplash& splash = run.Splash();
    if (checks->ids.size() == kRecords / 2) {
      gui::ProgressWindowView& view = *frontEnd->progressView();
      view.refresh();
      EXPECT_EQ(clippedTexts(view), std::vector<std::string>{});
      gui_test::screenshot(view, "progress_window_running");
    }
    for (int heading = 0; heading < 5; ++heading) {
      splash.setLabel(splash.lblRecordsChanged, "Heading " + std::to_string(heading) + " " + run.RecordIdText());
      platform::doEvents();
      platform::doEvents();
    }
  };
  std::unique_ptr<PaintCounter> counter;
  program->progressWindowShown = [this, &counter, shown = program->progressWindowShown](frmTamberSplash& splash) {
    shown(splash);
    counter = std::make_unique<PaintCounter>(frontEnd->progressView()->lblRecordsRetrieved);
  };
  ASSERT_TRUE(frontEnd->start(""));
  QElapsedTimer clock;
  clock.start();
  frontEnd->mainView()->mnuPerform->trigger();
  const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;

  ASSERT_EQ(checks->ids.size(), static_cast<std::size_t>(kRecords));
  ASSERT_NE(counter, nullptr);
  RecordProperty("repaints", counter->paints);
  RecordProperty("milliseconds", static_cast<int>(seconds * 1000));
  EXPECT_GT(counter->paints, 0);
  // At most one refresh per interval, the step texts and the last sync besides.
  const double perSecond = 1000.0 / static_cast<double>(gui::FrontEnd::kProgressInterval.count());
  EXPECT_LE(counter->paints, static_cast<int>(perSecond * seconds) + 8)
      << counter->paints << " repaints in " << seconds << " s";
  EXPECT_EQ(frontEnd->progressView()->lblRecordsRetrieved->text(), "Read:  " + QString::number(kRecords));
}

}  // namespace
