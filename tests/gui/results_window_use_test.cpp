// The results windows and their companions as a person uses them: the selection on screen is the
// one the buttons act on, whatever changed it (keys, a click, a drag), and every caption fits.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "app/frm_dorv_results.h"
#include "app/frm_indirect_subdivision.h"
#include "app/frm_wend_list_for_one_subject.h"
#include "app/frm_wend_record.h"
#include "app/frm_wend_valid.h"
#include "app/group_hooks.h"
#include "app/result_windows.h"
#include "gui/main_window_view.h"
#include "gui/result_window_views.h"
#include "gui/text.h"
#include "gui/widgets.h"
#include "gui_test_support.h"

namespace {

// Picture buttons (no caption) without a picture or a tooltip.
std::vector<std::string> blankPictureButtons(QWidget& window) {
  std::vector<std::string> blank;
  for (const QPushButton* button : window.findChildren<QPushButton*>()) {
    if (!button->isVisibleTo(&window) || !button->text().isEmpty()) continue;
    const QImage picture = button->icon().pixmap(button->iconSize()).toImage();
    bool drawn = false;
    for (int y = 0; y < picture.height() && !drawn; ++y)
      for (int x = 0; x < picture.width() && !drawn; ++x) drawn = qAlpha(picture.pixel(x, y)) > 0;
    if (!drawn || button->toolTip().trimmed().isEmpty()) blank.push_back(gui::formText(button->toolTip()));
  }
  return blank;
}

// The window's shown controls that reach beyond its edges.
std::vector<std::string> controlsOutside(QWidget& window) {
  std::vector<std::string> outside;
  for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!child->isVisibleTo(&window) || window.rect().contains(child->geometry())) continue;
    const auto* button = qobject_cast<QAbstractButton*>(child);
    outside.push_back(std::string(child->metaObject()->className()) + " " +
                      (button ? gui::formText(button->text() + button->toolTip()) : std::string()));
  }
  return outside;
}

// The group hooks that the line rules and the buttons call, noted.
struct NotedHooks : TamberMyCode::GroupHookHandler {
  void ResultsAction(std::string& code, TamberMyCode::GroupValue& value) override {
    std::string note = code;
    if (const auto* line = std::get_if<std::int16_t>(&value)) note += " " + std::to_string(*line);
    actions.push_back(note);
  }
  void ResultsNotice(TamberMyCode::GroupValue&) override { ++notices; }
  std::vector<std::string> actions;
  int notices = 0;
};

class ResultsWindowUseTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    program->createResultWindows = CreateResultWindows;
    frontEnd->start("");
    module = program->resultWindows.get();
    previousHooks_ = TamberMyCode::setGroupHookHandler(&hooks);
  }
  void TearDown() override {
    TamberMyCode::setGroupHookHandler(previousHooks_);
    FrontEndTest::TearDown();
  }

  // The bibliographic window with four heading lines, shown: lines 1 and 3 have an authority
  // record (the create button reads "Exp&ort authority"), lines 0 and 2 none ("&Create authority").
  gui::ResultsWindowView& shownBibWindow() {
    frmDorvResults& w = *module->BibResultsWindow;
    w.lblType.setCaption("B");
    w.Form.setCaption("Bibliographic record results for 100");
    const char* lines[] = {"0 650 _0 Art--France--History", "1 100 1_ Smith, John, 1950-", "0 651 _0 Paris (France)",
                           "1 700 1_ Jones, Ann"};
    module->BibResultEntries.clear();
    for (int i = 0; i < 4; ++i) {
      w.lstDorv.AddItem(lines[i]);
      ResultLineEntry e;
      e.AuthorityFound = i % 2 == 1;
      module->BibResultEntries.push_back(e);
    }
    w.lstValid.AddItem("Title also occurs in 101");
    w.Form.setVisible(true);
    frontEnd->sync();
    gui::ResultsWindowView& view = *frontEnd->resultsView(1);
    view.lstDorv->setFocus();
    return view;
  }
  frmDorvResults& bib() { return *module->BibResultsWindow; }
  std::vector<int> formSelection() {
    std::vector<int> lines;
    for (int i = 0; i < bib().lstDorv.ListCount(); ++i)
      if (bib().lstDorv.Selected(i)) lines.push_back(i);
    return lines;
  }
  QPoint lineCentre(gui::ResultsWindowView& view, int line) {
    return view.lstDorv->visualItemRect(view.lstDorv->item(line)).center();
  }

  ResultWindows* module = nullptr;
  NotedHooks hooks;

 private:
  TamberMyCode::GroupHookHandler* previousHooks_ = nullptr;
};

TEST_F(ResultsWindowUseTest, ArrowKeysMoveTheFormsLineAndRunTheLineRules) {
  gui::ResultsWindowView& view = shownBibWindow();
  QTest::mouseClick(view.lstDorv->viewport(), Qt::LeftButton, {}, lineCentre(view, 0));
  EXPECT_EQ(bib().lstDorv.ListIndex(), 0);
  EXPECT_EQ(view.Command1[2]->text(), "&Create authority");
  const int notices = hooks.notices;

  QTest::keyClick(view.lstDorv, Qt::Key_Down);
  EXPECT_EQ(bib().lstDorv.ListIndex(), 1);
  EXPECT_EQ(formSelection(), std::vector<int>{1});
  EXPECT_EQ(view.Command1[2]->text(), "Exp&ort authority");
  EXPECT_EQ(bib().Command1[2].Caption(), "Exp&ort authority");
  QTest::keyClick(view.lstDorv, Qt::Key_Down);
  EXPECT_EQ(formSelection(), std::vector<int>{2});
  EXPECT_EQ(view.Command1[2]->text(), "&Create authority");
  QTest::keyClick(view.lstDorv, Qt::Key_Up);
  EXPECT_EQ(bib().lstDorv.ListIndex(), 1);
  // One run of the line rules per move: each notes the window in use once.
  EXPECT_EQ(hooks.notices, notices + 3);

  // Shift and an arrow widen the selection; the new line is current.
  QTest::keyClick(view.lstDorv, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(formSelection(), (std::vector<int>{1, 2}));
  EXPECT_EQ(bib().lstDorv.ListIndex(), 2);
  QTest::keyClick(view.lstDorv, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(formSelection(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(view.Command1[2]->text(), "Exp&ort authority");
}

TEST_F(ResultsWindowUseTest, ChangeAfterADragActsOnExactlyTheDraggedLines) {
  gui::ResultsWindowView& view = shownBibWindow();
  std::vector<std::vector<int>> requested;
  module->submitCorrectionRequests = [&](ResultWindows& m, const std::string& kind, platform::EditBox&) {
    EXPECT_EQ(kind, "B");
    std::vector<int> lines;
    for (int i = 0; i < m.BibResultsWindow->lstDorv.ListCount(); ++i)
      if (m.BibResultsWindow->lstDorv.Selected(i)) lines.push_back(i);
    requested.push_back(lines);
  };
  QTest::mouseClick(view.lstDorv->viewport(), Qt::LeftButton, {}, lineCentre(view, 0));
  EXPECT_EQ(formSelection(), std::vector<int>{0});
  hooks.actions.clear();

  // A drag from line 1 to line 2.
  QTest::mousePress(view.lstDorv->viewport(), Qt::LeftButton, {}, lineCentre(view, 1));
  QTest::mouseMove(view.lstDorv->viewport(), lineCentre(view, 2));
  QTest::mouseRelease(view.lstDorv->viewport(), Qt::LeftButton, {}, lineCentre(view, 2));
  EXPECT_EQ(formSelection(), (std::vector<int>{1, 2}));
  EXPECT_EQ(bib().lstDorv.ListIndex(), view.lstDorv->currentRow());
  // The line rules ran for the new current line: its status hook was called.
  EXPECT_FALSE(hooks.actions.empty());

  view.Command1[13]->click();
  EXPECT_EQ(requested, (std::vector<std::vector<int>>{{1, 2}}));

  // A line the operator unselects with Ctrl is no longer acted on.
  QTest::mouseClick(view.lstDorv->viewport(), Qt::LeftButton, Qt::ControlModifier, lineCentre(view, 1));
  EXPECT_EQ(formSelection(), std::vector<int>{2});
  view.Command1[13]->click();
  EXPECT_EQ(requested.back(), std::vector<int>{2});
}

TEST_F(ResultsWindowUseTest, AProgramChangeOfTheWidgetReachesTheForm) {
  gui::ResultsWindowView& view = shownBibWindow();
  view.lstDorv->setCurrentRow(3);
  EXPECT_EQ(bib().lstDorv.ListIndex(), 3);
  EXPECT_EQ(view.Command1[2]->text(), "Exp&ort authority");
  view.lstDorv->selectAll();
  EXPECT_EQ(formSelection(), (std::vector<int>{0, 1, 2, 3}));
  // And a change of the form shows: the current line moves with it.
  bib().lstDorv.setListIndex(0);
  frontEnd->sync();
  EXPECT_EQ(view.lstDorv->currentRow(), 0);
}

// Every window at its starting size: captions whole, pictures drawn; at its smallest size every
// control inside.
TEST_F(ResultsWindowUseTest, CaptionsFitPicturesShowAndControlsStayInside) {
  gui::ResultsWindowView& bibView = shownBibWindow();
  // Both captions of the create button fit.
  QTest::mouseClick(bibView.lstDorv->viewport(), Qt::LeftButton, {}, lineCentre(bibView, 1));
  EXPECT_EQ(bibView.Command1[2]->text(), "Exp&ort authority");
  EXPECT_EQ(gui_test::clippedTexts(bibView), std::vector<std::string>{});
  gui_test::screenshot(bibView, "results_window_export");
  QTest::mouseClick(bibView.lstDorv->viewport(), Qt::LeftButton, {}, lineCentre(bibView, 0));
  EXPECT_EQ(bibView.Command1[2]->text(), "&Create authority");

  for (frmDorvResults* w : {module->AuthorityResultsWindow.get(), module->HoldingsResultsWindow.get()}) {
    w->lblType.setCaption(w == module->AuthorityResultsWindow.get() ? "A" : "H");
    w->Form.setVisible(true);
  }
  module->ValidationWindow->lstValid.AddItem("+ A message");
  module->ValidationWindow->Form.setVisible(true);
  frmWendRecord& record = module->RecordWindow();
  record.txtRecord.setText("Leader line\r\n245 10 $aLife");
  record.Form.setVisible(true);
  module->CallNumberWindow().Form.setVisible(true);
  module->IndirectSubdivisionWindow().Form.setVisible(true);
  frontEnd->sync();

  struct Shown {
    QWidget* view;
    const char* name;
    bool resizable;
  };
  const Shown windows[] = {{frontEnd->resultsView(0), "results_window_authority", true},
                           {frontEnd->resultsView(1), "results_window_bib", true},
                           {frontEnd->resultsView(2), "results_window_holdings", true},
                           {frontEnd->validationView(), "validation_window_start", true},
                           {frontEnd->recordView(), "record_window_start", true},
                           {frontEnd->callNumberView(), "call_number_window_start", false},
                           {frontEnd->indirectSubdivisionView(), "indirect_subdivision_window_start", false}};
  for (const Shown& s : windows) {
    SCOPED_TRACE(s.name);
    ASSERT_NE(s.view, nullptr);
    ASSERT_TRUE(s.view->isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(gui_test::clippedTexts(*s.view), std::vector<std::string>{});
    EXPECT_EQ(blankPictureButtons(*s.view), std::vector<std::string>{});
    EXPECT_EQ(controlsOutside(*s.view), std::vector<std::string>{});
    gui_test::screenshot(*s.view, s.name);
    // Showing the forms again keeps the size.
    const QSize shown = s.view->size();
    frontEnd->sync();
    frontEnd->sync();
    EXPECT_EQ(s.view->size(), shown);
    if (!s.resizable) continue;
    s.view->resize(1, 1);
    frontEnd->sync();
    QCoreApplication::processEvents();
    EXPECT_EQ(controlsOutside(*s.view), std::vector<std::string>{});
    EXPECT_EQ(gui_test::clippedTexts(*s.view), std::vector<std::string>{});
    gui_test::screenshot(*s.view, std::string(s.name) + "_smallest");
  }
}

// The validation-messages window opens at least at its smallest size, and its buttons stand in
// one row below the list at its start, at its smallest and at an enlarged size.
TEST_F(ResultsWindowUseTest, ValidationWindowKeepsItsButtonRow) {
  frmWendValid& form = *module->ValidationWindow;
  form.lstValid.AddItem("+ A message");
  form.Form.setVisible(true);
  frontEnd->sync();
  gui::ValidationWindowView* view = frontEnd->validationView();
  ASSERT_NE(view, nullptr);
  QCoreApplication::processEvents();
  const QSize start = view->size();
  EXPECT_GE(start.width(), gui::pixels(4815));
  EXPECT_GE(start.height(), gui::pixels(5085));
  struct Step {
    const char* name;
    QSize size;
  };
  for (const Step& step : {Step{"start", start}, Step{"smallest", QSize(1, 1)}, Step{"enlarged", start * 2}}) {
    SCOPED_TRACE(step.name);
    view->resize(step.size);
    frontEnd->sync();
    QCoreApplication::processEvents();
    if (step.size == start) {
      EXPECT_EQ(view->size(), start);  // no jump at the first resize
    }
    const int row = view->Command1[0]->y();
    for (const QPushButton* button : view->Command1) {
      EXPECT_EQ(button->y(), row);
      EXPECT_GT(button->y(), view->lstValid->geometry().bottom());
    }
    EXPECT_EQ(controlsOutside(*view), std::vector<std::string>{});
    gui_test::screenshot(*view, std::string("validation_window_row_") + step.name);
  }
}

// Every window carries the program's icon, the record window its own.
TEST_F(ResultsWindowUseTest, WindowsCarryTheProgramsIconTheRecordWindowItsOwn) {
  auto image = [](const QIcon& icon) { return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32); };
  const QImage program = image(gui::programIcon());
  const QImage record = image(gui::recordWindowIcon());
  ASSERT_FALSE(program.isNull());
  ASSERT_FALSE(record.isNull());
  EXPECT_NE(program, record);
  gui::ResultsWindowView& bib = shownBibWindow();
  module->ValidationWindow->Form.setVisible(true);
  module->RecordWindow().Form.setVisible(true);
  frontEnd->sync();
  for (QWidget* window : {static_cast<QWidget*>(frontEnd->mainView()), static_cast<QWidget*>(&bib),
                          static_cast<QWidget*>(frontEnd->validationView())}) {
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(image(window->windowIcon()), program) << window->metaObject()->className();
  }
  ASSERT_NE(frontEnd->recordView(), nullptr);
  EXPECT_EQ(image(frontEnd->recordView()->windowIcon()), record);
}

}  // namespace
