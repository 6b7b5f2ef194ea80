/*
 * Qt front-end tests on the offscreen platform. Each test drives the views that gui::FrontEnd
 * builds over the program's forms and checks both directions: widget clicks, edits and menu
 * triggers reach the form objects, and form state shows in the widgets after sync or doEvents.
 * Several tests also save screenshots and check the refusal messages of a bad settings file. The
 * ResultWindowsViewTest fixture additionally installs the result windows before start-up. A few
 * tests without a fixture cover the name-filter conversion and the clipboard.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/frm_tamber_main.h"
#include "app/batch_run.h"
#include "app/frm_tamber_options.h"
#include "app/frm_tamber_splash.h"
#include "app/program_state.h"
#include "common/ini.h"
#include "gui/front_end.h"
#include "gui/main_window_view.h"
#include "gui/options_window_view.h"
#include "gui/progress_window_view.h"
#include "gui/result_window_views.h"
#include "app/frm_dorv_results.h"
#include "app/frm_indirect_subdivision.h"
#include "app/frm_wend_list_for_one_subject.h"
#include "app/frm_wend_record.h"
#include "app/frm_wend_valid.h"
#include "app/group_hooks.h"
#include "app/result_windows.h"
#include <QPlainTextEdit>
#include <QRadioButton>
#include "platform/events.h"
#include "gui/services.h"
#include "gui_test_support.h"

namespace {

TEST_F(FrontEndTest, MainWindowOpens) {
  // Start-up with no settings problems puts nothing in the message sink.
  frontEnd->start("");
  EXPECT_TRUE(sink.messages.empty());
  gui::MainWindowView* view = frontEnd->mainView();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->windowTitle(), "Basic Corvex");
  // View sizes are the forms' sizes in fifteenths, as the resize test further down checks against
  // Form.Width and Form.Height.
  EXPECT_EQ(view->width(), 10170 / 15);
  // The saved picture is read back, so its width matching the view's shows the grab was written
  // whole.
  const QSize size = screenshot(*view, "main_window");
  EXPECT_EQ(size.width(), view->width());
  EXPECT_GT(size.height(), 0);
}

// Settings that cannot serve the window: a program started from a menu has no terminal, so the
// refusal shows in a message box as well as on standard error.
TEST_F(FrontEndTest, ARefusedStartShowsItsReasonInAMessageBox) {
  // Four files break different rules: a bad SourceType, a bad Type, and a template placeholder
  // left in place. none.ini is never written, so it covers a missing file, and good.ini should
  // pass.
  writeFile("source.ini", "[File]\nSourceType=7\n");
  writeFile("type.ini", "[File]\nSourceType=0\nType=x\n");
  writeFile("template.ini", "[File]\nSourceType=0\n[Folders]\nFolderForReports=@REPORTS@\n");
  writeFile("good.ini", "[File]\nSourceType=0\nType=1\n");
  const struct {
    std::string name, refusal;
  } cases[] = {
      {"source.ini", "The setting [File] SourceType of " + path("source.ini") + " has the value \"7\"; it must be 0, 1 or 2."},
      {"type.ini", "The setting [File] Type of " + path("type.ini") + " has the value \"x\"; it must be 0, 1 or 2."},
      {"template.ini", "The setting [Folders] FolderForReports of " + path("template.ini") +
                           " still holds the placeholder @REPORTS@ of a template; write the value in its place."},
      {"none.ini", "The settings file " + path("none.ini") + " is missing or cannot be read."},
      {"good.ini", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The sink is cleared for each case, so the single-message checks count only this case's
    // refusal.
    sink.messages.clear();
    std::ostringstream err;
    // RefuseStart takes the settings file through -i and answers true only when it refuses.
    EXPECT_EQ(gui::RefuseStart({"-i", path(c.name)}, err), !c.refusal.empty());
    if (c.refusal.empty()) {
      EXPECT_TRUE(sink.messages.empty());
      EXPECT_EQ(err.str(), "");
      continue;
    }
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, c.refusal);
    // Standard error gets the same text, prefixed with "corvex: " and ended by a newline.
    EXPECT_EQ(err.str(), "corvex: " + c.refusal + "\n");
  }
}

TEST_F(FrontEndTest, OptionsWindowOpensFromTheMenu) {
  frontEnd->start("");
  frontEnd->mainView()->mnuOptions->trigger();
  gui::OptionsWindowView* options = frontEnd->optionsView();
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(options->isVisible());
  // Opening Options hides the main window, and it only shows again when Options closes.
  EXPECT_FALSE(frontEnd->mainView()->isVisible());
  EXPECT_EQ(options->windowTitle(), "Basic Corvex - Options");
  EXPECT_EQ(options->txtReadPWD->echoMode(), QLineEdit::Password);
  EXPECT_GT(screenshot(*options, "options_window").width(), 0);

  // Command1[1] closes the form; its view is destroyed, not just hidden, so optionsView reads
  // null.
  options->Command1[1]->click();
  EXPECT_EQ(frontEnd->optionsView(), nullptr);
  EXPECT_TRUE(frontEnd->mainView()->isVisible());
}

TEST_F(FrontEndTest, BoxesCheckedAtStartUpShowInTheirWidgets) {
  // With this DefaultTrue string, subjects-only, verification and validation come up checked and
  // select-by-date unchecked.
  Ini::WriteIniKey("CorvexBasic.INI", "Booleans", "DefaultTrue", "TTFFFFTFFF");
  Ini::WriteIniKey("CorvexBasic.INI", "Criteria", "BeginDate", "20090305");
  frontEnd->start("");
  gui::MainWindowView& view = *frontEnd->mainView();
  EXPECT_TRUE(view.chkSubjectsOnly->isChecked());
  EXPECT_TRUE(view.chkVerification->isChecked());
  EXPECT_TRUE(view.chkValidation->isChecked());
  EXPECT_FALSE(view.chkSelectByDate->isChecked());
  EXPECT_FALSE(view.chkProductionRun->isEnabled());
  EXPECT_EQ(view.updMonth[0]->value(), 3);
  EXPECT_EQ(view.updDay[0]->value(), 5);
  // The day box's maximum is one above the month's length, as the February check further down also
  // shows, so a step past the month's end can reach the form.
  EXPECT_EQ(view.updDay[0]->maximum(), 32);
}

// A stored date that is none: the window says so with its key as it opens, beside the date its
// boxes show; a date set through the boxes, even the one shown, is then the run's.
TEST_F(FrontEndTest, AStoredDateThatIsNoneIsSaidAsTheWindowOpens) {
  // BeginDate names the thirtieth of February, so the window shows the 28th and raises one message
  // at start.
  Ini::WriteIniKey("CorvexBasic.INI", "Criteria", "BeginDate", "20110230");
  Ini::WriteIniKey("CorvexBasic.INI", "Criteria", "EndDate", "20110331");
  Ini::WriteIniKey("CorvexBasic.INI", "Booleans", "DefaultTrue", "TTTFFFFF");
  ASSERT_TRUE(frontEnd->start(""));
  gui::MainWindowView& view = *frontEnd->mainView();
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].text,
            "The setting [Criteria] BeginDate of CorvexBasic.INI is no date (yyyymmdd): 20110230. The window shows "
            "20110228 in its place; a run that selects by date is refused until the date is set in the window.");
  EXPECT_TRUE(view.isVisible());
  EXPECT_EQ(view.updDay[0]->value(), 28);
  // A non-empty message here means a date-selecting run is still refused while the stored date
  // stands.
  EXPECT_NE(CriteriaSelection(program->settings, *form, "main.").message, "");
  // Stepping down and back up leaves the day at 28, but the date now comes from the boxes and the
  // refusal goes away.
  view.updDay[0]->stepDown();
  view.updDay[0]->stepUp();
  EXPECT_EQ(form->updDay[0].Value(), 28);
  EXPECT_EQ(CriteriaSelection(program->settings, *form, "main.").message, "");
}

TEST_F(FrontEndTest, WidgetChangesReachTheFormsHandlers) {
  frontEnd->start("");
  gui::MainWindowView& view = *frontEnd->mainView();
  // Checking "only show if uppercased" unchecks verification through the form's interlock.
  view.chkVerification->click();
  // This first click turns verification on, so the interlock that follows has something to clear.
  ASSERT_TRUE(form->chkVerification.Value());
  view.chkVerificationOnlyBad->click();
  EXPECT_TRUE(form->chkVerificationOnlyBad.Value());
  EXPECT_FALSE(form->chkVerification.Value());
  EXPECT_FALSE(view.chkVerification->isChecked());
  // The day's up-down steps past the month's end to 1, once.
  view.updDay[1]->setValue(31);
  view.updDay[1]->stepUp();
  EXPECT_EQ(form->updDay[1].Value(), 1);
  EXPECT_EQ(view.updDay[1]->value(), 1);
  EXPECT_EQ(form->txtDay[1].Text(), "1");
  // Stepping the month to February lowers the day's bound in the spin box too.
  view.updMonth[1]->stepUp();
  EXPECT_EQ(view.updDay[1]->maximum(), MonthLength(2, form->updYear[1].Value()) + 1);
  // Typing reaches the box; a tab change reaches the tab control.
  view.txtOperatorIDs->setText("cat1");
  // QLineEdit emits textEdited only for user edits, not for setText, so the test emits it by hand
  // to reach the form.
  emit view.txtOperatorIDs->textEdited("cat1");
  EXPECT_EQ(form->txtOperatorIDs.Text(), "cat1");
  view.SSTab1->setCurrentIndex(2);
  EXPECT_EQ(form->SSTab1.Tab(), 2);
}

TEST_F(FrontEndTest, PerformOnAnEmptyFileTabStaysAndExitQuits) {
  frontEnd->start("");
  // Perform with no input file is refused with one message; the program does not end and the main
  // window stays.
  frontEnd->mainView()->mnuPerform->trigger();
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(sink.messages[0].text, "Supply a file name");
  EXPECT_FALSE(form->EndRequested());
  EXPECT_TRUE(frontEnd->mainView()->isVisible());
  // Exit both marks the end on the form and hides the window.
  frontEnd->mainView()->mnuExit->trigger();
  EXPECT_TRUE(form->EndRequested());
  EXPECT_FALSE(frontEnd->mainView()->isVisible());
}

TEST_F(FrontEndTest, PerformShowsTheProgressWindowAndEnds) {
  const std::string reports = (std::filesystem::path(folder_) / "reports").string() + "/";
  std::filesystem::create_directories(reports);
  Ini::WriteIniKey("CorvexBasic.INI", "Folders", "FolderForReports", reports);
  // The run hook is set to the real PerformRun, so the menu produces a report even though the
  // input file does not exist.
  program->performRun = [](ProgramState& p, frmTamberMain& f) { TamberMyCode::PerformRun(p, f); };
  frontEnd->start("");
  form->SSTab1.setTab(1);
  form->txtInputFile[1].setText(reports + "missing.mrc");
  frontEnd->mainView()->mnuPerform->trigger();

  gui::ProgressWindowView* view = frontEnd->progressView();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->windowTitle(), "Basic Corvex");
  // The progress window's size is its form's size in fifteenths.
  EXPECT_EQ(view->size(), QSize(5085 / 15, 3345 / 15));
  EXPECT_TRUE(view->lblStarted->text().startsWith("Started: "));
  EXPECT_EQ(view->lblProcessingStepText->text(), "Preparing report");
  EXPECT_TRUE(view->Command1->isHidden());
  EXPECT_GT(screenshot(*view, "progress_window").width(), 0);
  EXPECT_TRUE(form->EndRequested());
  EXPECT_FALSE(program->LastRun().reportPath.empty());
  EXPECT_TRUE(std::filesystem::exists(program->LastRun().reportPath));

  // Cancel sets the stop flag and nothing else.
  frmTamberSplash& splash = program->ProgressWindow();
  // Cancel is hidden during a run, so the test shows and enables it on the splash form and
  // refreshes the view to pick that up.
  splash.Command1.setVisible(true);
  splash.Command1.setEnabled(true);
  view->refresh();
  // The stop flag is process-wide; it is cleared before the click so the check sees only the
  // click, and cleared again so later tests do not inherit it.
  platform::clearStop();
  view->Command1->click();
  EXPECT_TRUE(platform::stopRequested());
  platform::clearStop();
}

// ---- Results windows and their companions

class ResultWindowsViewTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    // The result windows are created during start, so the factory must be installed before start
    // is called.
    program->createResultWindows = CreateResultWindows;
    frontEnd->start("");
    module = program->resultWindows.get();
  }
  // The bibliographic window filled with two heading lines, shown.
  frmDorvResults& shownBibWindow() {
    // Fills the bibliographic form with two list lines and one validation line. It adds one entry
    // per list line, in the same order, where only the second has AuthorityFound set. sync then
    // pushes the shown form into its view.
    frmDorvResults& w = *module->BibResultsWindow;
    w.lblType.setCaption("B");
    w.Form.setCaption("Bibliographic record results for 100");
    w.lstDorv.AddItem("0 650 _0 Art--France--History");
    w.lstDorv.AddItem("1 100 1_ Smith, John, 1950-");
    w.lstValid.AddItem("Title also occurs in 101");
    ResultLineEntry art;
    art.Tag = "650";
    ResultLineEntry smith;
    smith.AuthorityFound = true;
    smith.Tag = "100";
    module->BibResultEntries = {art, smith};
    w.Form.setVisible(true);
    frontEnd->sync();
    return w;
  }

  ResultWindows* module = nullptr;
};

TEST_F(ResultWindowsViewTest, StartUpMakesHiddenViews) {
  ASSERT_NE(module, nullptr);
  for (int i = 0; i < 3; ++i) {
    // Results views 0 to 2 and the validation view exist hidden from start-up, while the record
    // view only appears once its window is made.
    ASSERT_NE(frontEnd->resultsView(i), nullptr);
    EXPECT_FALSE(frontEnd->resultsView(i)->isVisible());
  }
  ASSERT_NE(frontEnd->validationView(), nullptr);
  EXPECT_FALSE(frontEnd->validationView()->isVisible());
  EXPECT_EQ(frontEnd->recordView(), nullptr);
}

TEST_F(ResultWindowsViewTest, ResultsWindowShowsAndALineClickReachesTheForm) {
  frmDorvResults& w = shownBibWindow();
  // Index 1 is the bibliographic results view, filled by shownBibWindow.
  gui::ResultsWindowView& view = *frontEnd->resultsView(1);
  EXPECT_TRUE(view.isVisible());
  EXPECT_EQ(view.windowTitle(), "Bibliographic record results for 100");
  EXPECT_EQ(view.lstDorv->count(), 2);
  EXPECT_EQ(view.Command1[5]->toolTip(), " Search Voyager ");
  EXPECT_GT(screenshot(view, "results_window").width(), 0);

  // Disabling the button on the form and syncing shows that form state reaches the widget.
  w.Command1[2].setEnabled(false);
  frontEnd->sync();
  EXPECT_FALSE(view.Command1[2]->isEnabled());
  view.lstDorv->setCurrentRow(0);
  // setCurrentRow alone does not reach the form; the itemClicked signal does, and it sets
  // ListIndex and re-enables the button.
  emit view.lstDorv->itemClicked(view.lstDorv->item(0));
  EXPECT_EQ(w.lstDorv.ListIndex(), 0);
  EXPECT_TRUE(w.Command1[2].Enabled());
  EXPECT_TRUE(view.Command1[2]->isEnabled());
  // The button's caption follows the clicked line's entry: a line without an authority offers to
  // create one, and a line with one offers to export it.
  EXPECT_EQ(view.Command1[2]->text(), "&Create authority");
  EXPECT_EQ(view.StatusBar1->text(), "Please");
  view.lstDorv->setCurrentRow(1);
  emit view.lstDorv->itemClicked(view.lstDorv->item(1));
  EXPECT_EQ(view.Command1[2]->text(), "Exp&ort authority");

  // Close hides the window and its view.
  view.Command1[0]->click();
  EXPECT_FALSE(w.Form.Visible());
  EXPECT_FALSE(view.isVisible());
}

TEST_F(ResultWindowsViewTest, AWaitForTheQuestionShowsItsViewAtEachYield) {
  frmIndirectSubdivision& question = module->IndirectSubdivisionWindow();
  question.lblSecret.setCaption("");
  question.Form.setVisible(true);
  // A yield through doEvents is enough to show the view, with no sync call.
  platform::doEvents();
  gui::IndirectSubdivisionView* view = frontEnd->indirectSubdivisionView();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisible());
  view->txtOldForm->setText("France--Paris");
  emit view->txtOldForm->textEdited("France--Paris");
  // OK copies the edited text into the form and sets its caption to OK. The view stays up until
  // the next yield hides it.
  view->Command1[0]->click();
  EXPECT_EQ(question.lblSecret.Caption(), "OK");
  EXPECT_EQ(question.txtOldForm.Text(), "France--Paris");
  platform::doEvents();
  EXPECT_FALSE(view->isVisible());
}

TEST_F(ResultWindowsViewTest, ProgramEndUnloadsTheVisibleResultsWindows) {
  struct Codes : TamberMyCode::GroupHookHandler {
    void ResultsAction(std::string& code, TamberMyCode::GroupValue&) override { codes.push_back(code); }
    std::vector<std::string> codes;
  } codes;
  // The group hook is process-wide; the previous handler is put back before the checks so a
  // failure cannot leave this one installed.
  TamberMyCode::GroupHookHandler* previous = TamberMyCode::setGroupHookHandler(&codes);
  shownBibWindow();
  frontEnd->mainView()->mnuExit->trigger();
  frontEnd->sync();
  TamberMyCode::setGroupHookHandler(previous);
  // Exit unloads the one visible results window, which reports the single action code HB.
  EXPECT_EQ(codes.codes, (std::vector<std::string>{"HB"}));
}

TEST_F(ResultWindowsViewTest, HelpDropsAndResizingReachTheForm) {
  struct Notes : TamberMyCode::GroupHookHandler {
    void ResultsNotice(TamberMyCode::GroupValue& value) override {
      if (const auto* text = std::get_if<std::string>(&value)) topics.push_back(*text);
    }
    std::vector<std::string> topics;
  } notes;
  TamberMyCode::GroupHookHandler* previous = TamberMyCode::setGroupHookHandler(&notes);
  shownBibWindow();
  gui::ResultsWindowView& view = *frontEnd->resultsView(1);
  // Only Command1[9] and the list's viewport have help topics. Dropping on Command1[0] or the
  // status bar adds nothing.
  view.helpDropped(view.Command1[9]);
  view.helpDropped(view.lstDorv->viewport());
  view.helpDropped(view.Command1[0]);
  view.helpDropped(view.StatusBar1);
  TamberMyCode::setGroupHookHandler(previous);
  EXPECT_EQ(notes.topics, (std::vector<std::string>{"bibliographic_verification_report_recall",
                                                    "bibliographic_verification_headings_list"}));

  // The window goes no smaller than its captions and controls need; the form takes its size.
  view.resize(100, 100);
  const frmDorvResults& w = *module->BibResultsWindow;
  EXPECT_EQ(view.size(), view.minimumSize());
  EXPECT_EQ(QSize(w.Form.Width() / 15, w.Form.Height() / 15), view.size());
  EXPECT_GE(w.Form.Width(), 6720);
  EXPECT_EQ(w.Form.Height(), 4500);
  EXPECT_EQ(w.lstDorv.Height(), 300);
}

TEST_F(ResultWindowsViewTest, CompanionWindowsShowTheirForms) {
  frmWendRecord& record = module->RecordWindow();
  record.Form.setCaption("Bib 100");
  record.txtRecord.setText("Leader line\r\n245 10 $aLife");
  record.Form.setVisible(true);
  frmWendValid& valid = *module->ValidationWindow;
  valid.lstValid.AddItem("+ Change this");
  valid.lblSecret.setCaption("Y");
  valid.Command1[1].setEnabled(false);
  valid.Form.setVisible(true);
  frmWendListForOneSubject& calls = module->CallNumberWindow();
  calls.lstResults.AddItem("PS3545\tA book");
  calls.Form.setVisible(true);
  frmIndirectSubdivision& question = module->IndirectSubdivisionWindow();
  question.Form.setVisible(true);
  frontEnd->sync();

  gui::RecordWindowView* recordView = frontEnd->recordView();
  ASSERT_NE(recordView, nullptr);
  EXPECT_EQ(recordView->windowTitle(), "Bib 100");
  // The view shows the form's CRLF line ends as single newlines.
  EXPECT_EQ(recordView->txtRecord->toPlainText(), "Leader line\n245 10 $aLife");
  EXPECT_GT(screenshot(*recordView, "record_window").width(), 0);

  gui::ValidationWindowView* validView = frontEnd->validationView();
  EXPECT_TRUE(validView->isVisible());
  validView->lstValid->setCurrentRow(0);
  // Clicking the validation line re-enables Command1[1], which the test had disabled on the form.
  emit validView->lstValid->itemClicked(validView->lstValid->item(0));
  EXPECT_TRUE(valid.Command1[1].Enabled());
  EXPECT_TRUE(validView->Command1[1]->isEnabled());
  EXPECT_GT(screenshot(*validView, "validation_window").width(), 0);

  gui::CallNumberWindowView* callsView = frontEnd->callNumberView();
  ASSERT_NE(callsView, nullptr);
  // Option 3 disables Command1[2]; option 0 gives it the shelflist caption.
  callsView->optCallNo[3]->click();
  EXPECT_FALSE(callsView->Command1[2]->isEnabled());
  callsView->optCallNo[0]->click();
  EXPECT_EQ(callsView->Command1[2]->text(), "S&helflist this");
  EXPECT_GT(screenshot(*callsView, "call_number_window").width(), 0);

  gui::IndirectSubdivisionView* questionView = frontEnd->indirectSubdivisionView();
  ASSERT_NE(questionView, nullptr);
  EXPECT_GT(screenshot(*questionView, "indirect_subdivision_window").width(), 0);
  // Command1[2] answers IGNORE on the form and hides the question's view.
  questionView->Command1[2]->click();
  EXPECT_EQ(question.lblSecret.Caption(), "IGNORE");
  EXPECT_FALSE(questionView->isVisible());

  // The record window unloads: its view goes.
  record.lblOkToUnload.setCaption("");
  // With the label cleared, unloading succeeds, and after sync the record view is gone.
  ASSERT_TRUE(module->UnloadRecordWindow());
  frontEnd->sync();
  EXPECT_EQ(frontEnd->recordView(), nullptr);
}

TEST(QtNameFilter, TurnsDialogFiltersIntoQtFilters) {
  // Each label|pattern pair becomes "label (pattern)" and pairs are joined with ";;". *.* becomes
  // *, and empty input stays empty.
  EXPECT_EQ(gui::qtNameFilter("all files (*.*)|*.*"), "all files (*.*) (*)");
  EXPECT_EQ(gui::qtNameFilter(".INI files|*.ini"), ".INI files (*.ini)");
  EXPECT_EQ(gui::qtNameFilter("a|*.a|b|*.b"), "a (*.a);;b (*.b)");
  EXPECT_EQ(gui::qtNameFilter(""), "");
}

}  // namespace

namespace {

// The Qt clipboard takes a record's octets as they are, whatever their character set.
TEST(QtClipboard, KeepsTheOctetsOfARecord) {
  // Without a fixture, the test must create the shared application object itself before using the
  // clipboard.
  gui_test::application();
  gui::QtClipboard clipboard;
  // The literal is split after \xE2 so the hex escape does not take in the following e; the string
  // holds bytes that are not valid text.
  const std::string octets = "00026nam  2200025   4500\x1E\xE2" "e\xFF\x1D";
  clipboard.clear();
  clipboard.setText(octets);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  // Both formats must give back the exact bytes, with nothing converted or cut at the high bytes.
  for (const char* format : {"application/marc", "text/plain"}) {
    const QByteArray bytes = data->data(format);
    EXPECT_EQ(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), octets) << format;
  }
}

}  // namespace
