#include "frontend/import_report.h"

#include <algorithm>
#include <cassert>

#include "frontend/counted.h"
#include "frontend/csv.h"
#include "frontend/text_codes.h"

namespace vellumo::frontend {

void ImportFaults::add(int line, std::string text) {
  ++count_;
  // Faults come in line order, except those gathered at the end: the first ones are enough.
  if (shown_.size() < FAULTS_SHOWN)
    shown_.emplace_back(line == 0 ? INT32_MAX : line, std::move(text));
}

void ImportFaults::gather(Encoding encoding, bool transliterate) {
  if (notEncoded_.count > 0) {
    const std::string hint =
        encoding == Encoding::utf8
            ? ": a file in another encoding is read with --encoding latin1, cp1252 or cp437"
            : "";
    add(notEncoded_.line, "line " + std::to_string(notEncoded_.line) + ", field " +
                              notEncoded_.field + ": not " + encodingName(encoding) + " text (" +
                              counted(notEncoded_.count, "value", "values") + " in all)" + hint);
  }
  for (const auto& [c, seen] : missing_) {
    const char near = nearForm(c);
    std::string line = "the character " + shownCharacter(c) +
                       " has no code in code page 437: " + counted(seen.count, "time", "times") +
                       ", first at line " + std::to_string(seen.line) + ", field " + seen.field;
    if (near != '\0' && !transliterate)
      line += std::string(" (--translit stores it as ") + near + ")";
    else if (near == '\0')
      line +=
          ", and it has no near form: change it in the file, or leave its column out "
          "(FIELD:LENGTH=COLUMN)";
    add(seen.line, line);
  }
  if (missingOthers_ > 0)
    add(0, counted(missingOthers_, "more character", "more characters") +
               " without a code in code page 437, of other kinds");
}

std::vector<std::string> ImportFaults::lines(bool headerRow) const {
  assert(count_ > 0);
  std::vector<std::pair<int, std::string>> sorted = shown_;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> lines;
  for (size_t k = 0; k < sorted.size() && k < FAULTS_SHOWN; ++k) lines.push_back(sorted[k].second);
  if (count_ > FAULTS_SHOWN)
    lines.push_back("and " + counted(count_ - FAULTS_SHOWN, "more fault", "more faults"));
  lines.push_back(counted(count_, "fault", "faults") + ", nothing written (" +
                  (headerRow ? "lines counted from the top of the input: the header row is line 1"
                             : "lines counted from 1 at the top of the input") +
                  ")");
  return lines;
}

std::vector<std::string> summaryLines(const ImportSummary& summary) {
  std::vector<std::string> lines;
  std::string arguments;
  for (const FieldChoice& field : summary.fields)
    arguments += (arguments.empty() ? "" : " ") + fieldArgument(field);
  lines.push_back("fields: " + arguments);
  for (const std::string& rename : summary.renames) lines.push_back(rename);
  std::string read = std::string("read as ") + encodingName(summary.encoding) +
                     ", values separated by " + delimiterName(summary.delimiter);
  if (summary.delimiterFound)
    read += " (found in the first row)";
  else if (summary.ambiguous)
    read +=
        " (the first row holds more than one of comma, semicolon, tab and bar: "
        "--delimiter chooses)";
  lines.push_back(read);
  if (summary.keyCharacters >= 0)
    lines.push_back("a sort of " + counted(summary.indexed, "record", "records") +
                    " takes key lengths adding up to at most " +
                    std::to_string(summary.keyCharacters));
  return lines;
}

}  // namespace vellumo::frontend
