// frmTamberMain: the check-box interlocks. At least one check (verification, verification
// showing only problems, validation) and one selection criterion stay chosen; the two
// verification boxes exclude each other.

#include "app/frm_tamber_main.h"

void frmTamberMain::chkValidation_Click() {
  if (!chkValidation.Value() && !chkVerification.Value() && !chkVerificationOnlyBad.Value())
    chkVerification.setValue(true);
}

void frmTamberMain::chkVerification_Click() {
  if (chkVerification.Value()) {
    if (chkVerificationOnlyBad.Value()) chkVerificationOnlyBad.setValue(false);
  } else if (!chkVerificationOnlyBad.Value() && !chkValidation.Value()) {
    chkValidation.setValue(true);
  }
}

void frmTamberMain::chkVerificationOnlyBad_Click() {
  if (chkVerificationOnlyBad.Value()) {
    if (chkVerification.Value()) chkVerification.setValue(false);
  } else if (!chkVerification.Value() && !chkValidation.Value()) {
    chkValidation.setValue(true);
  }
}

namespace {

bool noneChecked(const frmTamberMain& f) {
  return !f.chkSelectByDate.Value() && !f.chkSelectByRecordID.Value() && !f.chkSelectByCreateID.Value() &&
         !f.chkSelectBy035Field.Value();
}

}  // namespace

void frmTamberMain::chkSelectByDate_Click() {
  if (noneChecked(*this)) chkSelectByRecordID.setValue(true);
}

void frmTamberMain::chkSelectByOther_Click() {
  if (noneChecked(*this)) chkSelectByDate.setValue(true);
}
