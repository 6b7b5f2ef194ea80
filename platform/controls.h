#pragma once
// The window controls of the forms as plain state. A value the program changes runs the
// control's Click or Change handler exactly as the operator's change does; setting the value it
// already holds runs nothing. A front end shows this state and feeds the operator's changes
// back through the same setters.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/ui.h"

namespace platform {

using EventHandler = std::function<void()>;

// What every control has: enabled, visible, a caption, a tooltip, and its place and size in
// twips (left and top within its container).
class ControlState {
 public:
  bool Enabled() const { return enabled_; }
  void setEnabled(bool v) { enabled_ = v; }
  bool Visible() const { return visible_; }
  void setVisible(bool v) { visible_ = v; }
  const std::string& Caption() const { return caption_; }
  void setCaption(std::string v) { caption_ = std::move(v); }
  const std::string& ToolTipText() const { return toolTip_; }
  void setToolTipText(std::string v) { toolTip_ = std::move(v); }

  std::int32_t Left() const { return left_; }
  std::int32_t Top() const { return top_; }
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  void setLeft(std::int32_t v) { left_ = v; }
  void setTop(std::int32_t v) { top_ = v; }
  void setWidth(std::int32_t v) { width_ = v; }
  void setHeight(std::int32_t v) { height_ = v; }
  void place(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
  }

 private:
  bool enabled_ = true;
  bool visible_ = true;
  std::string caption_;
  std::string toolTip_;
  std::int32_t left_ = 0;
  std::int32_t top_ = 0;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
};

// A check box; a change of Value runs Click.
class CheckBox : public ControlState {
 public:
  bool Value() const { return value_; }
  void setValue(bool v) {
    if (v == value_) return;
    value_ = v;
    if (click_) click_();
  }
  void setClickHandler(EventHandler h) { click_ = std::move(h); }

 private:
  bool value_ = false;
  EventHandler click_;
};

// An up-down control with its bounds; a change of Value runs Change. The value may be set to
// either bound (the handlers map the bounds); a value outside them is clamped.
class UpDown : public ControlState {
 public:
  std::int32_t Value() const { return value_; }
  void setValue(std::int32_t v) {
    if (v < min_) v = min_;
    if (v > max_) v = max_;
    if (v == value_) return;
    value_ = v;
    if (change_) change_();
  }
  std::int32_t Min() const { return min_; }
  std::int32_t Max() const { return max_; }
  // Moves a bound without running Change (the handlers keep the value inside).
  void setMin(std::int32_t v) { min_ = v; }
  void setMax(std::int32_t v) { max_ = v; }
  // Design values, set before any handler is attached.
  void init(std::int32_t min, std::int32_t max, std::int32_t value) {
    min_ = min;
    max_ = max;
    value_ = value;
  }
  void setChangeHandler(EventHandler h) { change_ = std::move(h); }

 private:
  std::int32_t value_ = 0;
  std::int32_t min_ = 0;
  std::int32_t max_ = 100;
  EventHandler change_;
};

// A text box whose change of Text runs Change; Locked boxes take no typing, PasswordChar
// masks what is shown.
class EditBox : public TextBox, public ControlState {
 public:
  void setText(const std::string& text) override {
    if (text == TextBox::Text()) return;
    TextBox::setText(text);
    if (change_) change_();
  }
  void setChangeHandler(EventHandler h) { change_ = std::move(h); }
  void setGotFocusHandler(EventHandler h) { gotFocus_ = std::move(h); }
  // The box receives the focus (the operator's or the program's SetFocus).
  void SetFocus() {
    hasFocus_ = true;
    if (gotFocus_) gotFocus_();
  }
  bool HasFocus() const { return hasFocus_; }
  void LostFocus() { hasFocus_ = false; }
  bool Locked() const { return locked_; }
  void setLocked(bool v) { locked_ = v; }
  bool Masked() const { return masked_; }
  void setMasked(bool v) { masked_ = v; }

 private:
  EventHandler change_;
  EventHandler gotFocus_;
  bool hasFocus_ = false;
  bool locked_ = false;
  bool masked_ = false;
};

// A group of option buttons of which at most one is selected; each button has its own caption
// and place (Option).
class OptionGroup : public ControlState {
 public:
  explicit OptionGroup(int count) : count_(count), options_(static_cast<std::size_t>(count)) {}
  int Count() const { return count_; }
  int Selected() const { return selected_; }  // -1: none
  bool Value(int index) const { return selected_ == index; }
  void select(int index) {
    if (index >= 0 && index < count_) selected_ = index;
  }
  ControlState& Option(int index) { return options_.at(static_cast<std::size_t>(index)); }
  const ControlState& Option(int index) const { return options_.at(static_cast<std::size_t>(index)); }

 private:
  int count_;
  int selected_ = -1;
  std::vector<ControlState> options_;
};

// A tab control: the index of the tab shown.
class TabControl : public ControlState {
 public:
  explicit TabControl(int count) : count_(count) {}
  int Tabs() const { return count_; }
  int Tab() const { return tab_; }
  void setTab(int index) {
    if (index >= 0 && index < count_) tab_ = index;
  }

 private:
  int count_;
  int tab_ = 0;
};

// A list box with multiple selection, or a drop-down combo box (one selected line, ListIndex).
class ListControl : public ControlState {
 public:
  int ListCount() const { return static_cast<int>(items_.size()); }
  const std::string& List(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  void AddItem(std::string text) {
    items_.push_back(std::move(text));
    selected_.push_back(false);
  }
  void Clear() {
    items_.clear();
    selected_.clear();
    listIndex_ = -1;
    text_.clear();
  }
  bool Selected(int index) const { return selected_.at(static_cast<std::size_t>(index)); }
  void setSelected(int index, bool v) {
    selected_.at(static_cast<std::size_t>(index)) = v;
    if (v) listIndex_ = index;
  }
  // The current line (-1: none); selecting a line of a combo box shows its text.
  int ListIndex() const { return listIndex_; }
  void setListIndex(int index) {
    if (index < -1 || index >= ListCount()) raiseInvalidArgument();
    listIndex_ = index;
    if (index >= 0) {
      text_ = items_[static_cast<std::size_t>(index)];
      if (single_) selected_.assign(items_.size(), false);
      selected_[static_cast<std::size_t>(index)] = true;
    }
  }
  // The combo box's edit text; typed text that matches no line leaves no line selected.
  const std::string& Text() const { return text_; }
  void typeText(std::string text) {
    text_ = std::move(text);
    listIndex_ = -1;
    if (single_) selected_.assign(items_.size(), false);
  }
  bool SingleSelection() const { return single_; }
  void setSingleSelection(bool v) { single_ = v; }

 private:
  std::vector<std::string> items_;
  std::vector<bool> selected_;
  int listIndex_ = -1;
  std::string text_;
  bool single_ = false;
};

// The screen's size in twips (a front end sets the real one; 1024 x 768 pixels at 15 twips each
// until then).
struct ScreenSize {
  std::int32_t width = 15360;
  std::int32_t height = 11520;
};
ScreenSize screenSize();
void setScreenSize(ScreenSize size);

// A form's own state: caption, size and place in twips (on the screen), shown, enabled.
class FormState : public ControlState {
 public:
  void setSize(std::int32_t width, std::int32_t height) {
    setWidth(width);
    setHeight(height);
  }
  void move(std::int32_t left, std::int32_t top) {
    setLeft(left);
    setTop(top);
  }
  // Centres the form on a screen of the size.
  void centre(std::int32_t screenWidth, std::int32_t screenHeight) {
    move((screenWidth - Width()) / 2, (screenHeight - Height()) / 2);
  }
};

}  // namespace platform
