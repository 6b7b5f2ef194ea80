#pragma once
// Stand-in for the default printer as a text measurer: the printable width of a page and the
// printed width of a text, both in the printer's units. A front end (or a test) installs its own.

#include <string_view>

namespace platform {

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual double PrintableWidth() const = 0;
  virtual double TextWidth(std::string_view text) const = 0;
};

// Fixed pitch: every octet is one unit wide and a page holds `columns` of them.
class FixedPitchPrinter : public TextMeasurer {
 public:
  explicit FixedPitchPrinter(int columns = 80) : columns_(columns) {}
  int Columns() const { return columns_; }
  void setColumns(int columns) { columns_ = columns; }
  double PrintableWidth() const override { return columns_; }
  double TextWidth(std::string_view text) const override { return static_cast<double>(text.size()); }

 private:
  int columns_;
};

// The process-wide printer: a fixed-pitch one of 80 columns unless another is installed.
TextMeasurer& printer();
// Installs a printer (nullptr restores the built-in one); returns the previous one.
TextMeasurer* setPrinter(TextMeasurer* measurer);

}  // namespace platform
