#pragma once
// The fields of a loaded record that its directory cannot lead to.

#include <string>

class Utf8MarcRecordClass;

// The loaded fields whose directory entry cannot be followed (the field runs past the record
// data, does not end with a field terminator, begins up to three octets off its field, holds a field
// terminator with text after it that the load keeps, holds a record terminator, or is a control
// field that ends at a terminator before subfield text that the load leaves out), one phrase
// each naming the field and its entry, and a record terminator in the data that no field holds;
// where none of these is named, data octets (terminators aside) that no field holds; empty when
// every entry can be followed and every octet is in a field. An entry of length 0 or 1 is named
// where it loads a field (FieldSpanReader::readsShortEntry), and passed over where it loads none.
// Reads the record's loaded directory and data only.
std::string DirectoryEntryFaults(const Utf8MarcRecordClass& record);
