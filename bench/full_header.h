// The header whose field list the paint is measured on, for bench/paint's program and the test
// of the bytes that paint sends: MAX_FIELDS fields, names of 2 to 12 characters.
#pragma once

#include <cstdint>

#include "base/run_tables.h"

namespace vellumo::bench {

inline constexpr const char* FULL_HEADER_NAMES[MAX_FIELDS] = {
    "NAME",     "FIRST",    "STREET",  "CITY",     "STATE",   "ZIP",        "PHONE#",
    "FAX#",     "EMAIL",    "COMPANY", "TITLE",    "DEPT",    "AGE#",       "BORN",
    "SINCE",    "BALANCE#", "LIMIT#",  "RATE#",    "TERMS",   "REGION",     "AGENT",
    "NOTE",     "CODE",     "CLASS",   "GROUP",    "STATUS",  "LAST ORDER", "ORDERS#",
    "ITEMS#",   "SHIP VIA", "COUNTRY", "LANGUAGE", "ID",      "REF",        "SOURCE",
    "CAMPAIGN", "SCORE#",   "FLAGS",   "OWNER",    "CREATED", "CHANGED",    "REMARKS"};

// The fields end to end, 5 characters each (the list shows the names only).
inline FieldTable fullHeader() {
  FieldTable fields;
  fields.fieldCount = MAX_FIELDS;
  int column = 1;
  for (int k = 1; k <= MAX_FIELDS; ++k) {
    fields.fields[k] = FieldEntry{FULL_HEADER_NAMES[k - 1], static_cast<int16_t>(column), 5};
    column += 5;
  }
  return fields;
}

}  // namespace vellumo::bench
