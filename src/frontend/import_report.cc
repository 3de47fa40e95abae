/*
 * Collects the faults of an import and words them, with the summary, for the user. Faults with one
 * cause are merged by add into a group that keeps its lines, its first fault as the example and
 * its greatest number. Missing characters and badly encoded values are only counted as they are
 * met; gather turns these counts into faults, so it has to run once, after the reading and before
 * lines, which orders the groups and writes them out. Faults carry a field's number, and its name
 * is asked for only when the text is made.
 */
#include "frontend/import_report.h"

#include <algorithm>
#include <cassert>

#include "base/field_rules.h"
#include "base/file_layout.h"
#include "frontend/counted.h"
#include "frontend/csv.h"
#include "frontend/text_codes.h"

namespace vellumo::frontend {

namespace {

// Number and text are compared only where the message states them for the whole group. Values of
// 25 and 31 characters in a field of 20 share a cause, as do two different words in a field of
// numbers; rows with 3 values and rows with 4 do not.
bool sameCause(const RowFault& a, const RowFault& b) {
  if (a.kind != b.kind || a.kind == FaultKind::alone || a.field != b.field || a.limit != b.limit)
    return false;
  if (a.kind == FaultKind::valueCount) return a.number == b.number && a.text == b.text;
  if (a.kind == FaultKind::form) return a.text == b.text;
  return true;
}

}  // namespace

void ImportFaults::add(RowFault fault) {
  // The line is read here, before the fault is moved on.
  LineRuns lines;
  lines.add(fault.line);
  add(std::move(fault), lines);
}

void ImportFaults::add(RowFault fault, const LineRuns& lines) {
  // Counted before the grouping, so the total also takes in the faults that are merged or not
  // shown.
  count_ += lines.count();
  for (Group& group : groups_) {
    if (!sameCause(group.first, fault)) continue;
    group.lines.add(lines);
    // Only a greater number replaces the line, so of equally long values the one added first is
    // named.
    if (fault.number > group.longest) {
      group.longest = fault.number;
      group.longestLine = fault.line;
    }
    return;
  }
  // Faults come in line order, except those gathered at the end: the first kinds are enough.
  if (groups_.size() >= FAULTS_SHOWN) {
    // Only a new cause ends here; a fault of a cause already held has joined its group above,
    // however many groups there are.
    others_ += lines.count();
    return;
  }
  Group group;
  group.lines = lines;
  group.longest = fault.number;
  group.longestLine = fault.line;
  // Moved last, as the lines above still read the fault.
  group.first = std::move(fault);
  groups_.push_back(std::move(group));
}

void ImportFaults::missingCharacter(char32_t c, int line, int field) {
  auto it = missing_.find(c);
  if (it == missing_.end()) {
    // The limit is on different characters: those already held go on being counted, and each
    // further one met adds to a single count without its place.
    if (missing_.size() >= MOST_MISSING_KINDS) {
      ++missingOthers_;
      return;
    }
    // Starts at 0 because the count below is raised for new and known characters alike. The line
    // and field stay those of the first time it was seen.
    it = missing_.emplace(c, Gathered{0, line, field}).first;
  }
  ++it->second.count;
}

void ImportFaults::notEncoded(int line, int field) {
  if (notEncoded_.count++ == 0) {
    notEncoded_.line = line;
    notEncoded_.field = field;
  }
}

// The counts are not cleared, so a second call would add the same faults again.
void ImportFaults::gather(Encoding encoding, bool transliterate, const FieldNames& names) {
  if (notEncoded_.count > 0) {
    const std::string hint =
        encoding == Encoding::utf8
            ? ": a file in another encoding is read with --encoding latin1, cp1252 or cp437"
            : "";
    add(notEncoded_.line, "line " + std::to_string(notEncoded_.line) + ", field " +
                              names(notEncoded_.field) + ": not " + encodingName(encoding) +
                              " text (" + counted(notEncoded_.count, "value", "values") +
                              " in all)" + hint);
  }
  for (const auto& [c, seen] : missing_) {
    const char near = nearForm(c);
    std::string line = "the character " + shownCharacter(c) +
                       " has no code in code page 437: " + counted(seen.count, "time", "times") +
                       ", first at line " + std::to_string(seen.line) + ", field " +
                       names(seen.field);
    // With a near form and transliteration on, neither hint is added.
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

namespace {

// Past the longest record the exact length is not given, only that it is over the limit.
std::string characters(int n) {
  return n > MAX_RECORD_LENGTH ? "more than " + std::to_string(MAX_RECORD_LENGTH)
                               : std::to_string(n);
}

}  // namespace

std::vector<std::string> ImportFaults::lines(bool headerRow, const FieldNames& names) const {
  assert(count_ > 0);
  std::vector<const Group*> sorted;
  for (const Group& group : groups_) sorted.push_back(&group);
  // A group stands at its first line; one whose fault has no line (0) goes to the end.
  const auto at = [](const Group* g) { return g->first.line == 0 ? INT32_MAX : g->lines.first(); };
  // Needed because gather adds its faults after those of the rows, though they may stand on
  // earlier lines. Being stable, the sort leaves groups that begin on the same line in the order
  // they were added.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const Group* a, const Group* b) { return at(a) < at(b); });
  std::vector<std::string> lines;
  for (const Group* group : sorted) {
    const RowFault& f = group->first;
    const bool one = group->lines.count() == 1;
    const std::string where = group->lines.text();
    // Field 0 is a real field; a negative number means the fault belongs to the whole row.
    const std::string place = f.field >= 0 ? where + ", field " + names(f.field) : where;
    switch (f.kind) {
      case FaultKind::alone:
        lines.push_back(f.text);
        break;
      case FaultKind::form:
        lines.push_back(where + ": " + f.text);
        break;
      case FaultKind::valueCount:
        // The first fault's number serves for all the lines, since sameCause lets only equal
        // counts together.
        lines.push_back(where + (one ? " has " : " have ") + counted(f.number, "value", "values") +
                        "; " + f.text);
        break;
      case FaultKind::tooLong:
        lines.push_back(place + ": " +
                        (one ? "the value has " + characters(group->longest) + " characters"
                             : "values have " +
                                   std::string(group->longest > MAX_RECORD_LENGTH ? "" : "up to ") +
                                   characters(group->longest) + " characters (line " +
                                   std::to_string(group->longestLine) + ")") +
                        "; the field holds " + std::to_string(f.limit));
        break;
      case FaultKind::notANumber:
        lines.push_back(place + ": " +
                        (one ? "\"" + f.text + "\" is not a number"
                             : "values such as \"" + f.text + "\" (line " + std::to_string(f.line) +
                                   ") are not numbers"));
        break;
      case FaultKind::tooManyDecimals:
        lines.push_back(
            place + ": " +
            (one ? "\"" + f.text + "\" has"
                 : "values such as \"" + f.text + "\" (line " + std::to_string(f.line) + ") have") +
            " more than " + counted(f.limit, "decimal", "decimals") + ", which the field holds");
        break;
      case FaultKind::endMarker:
        lines.push_back(place + ": " + END_MARKER_REFUSAL);
        break;
    }
  }
  // These are faults, not causes, and the total below includes them: groups with 5 lines in all
  // and 2 others make "and 2 more faults", then "7 faults".
  if (others_ > 0) lines.push_back("and " + counted(others_, "more fault", "more faults"));
  lines.push_back(counted(count_, "fault", "faults") + ", nothing written (" +
                  (headerRow ? "lines counted from the top of the input: the header row is line 1"
                             : "lines counted from 1 at the top of the input") +
                  ")");
  return lines;
}

// The parts that may not apply are left out by their values: zero for the last line of the
// lengths, the comments and the filled rows, a negative number for the key characters.
std::vector<std::string> summaryLines(const ImportSummary& summary) {
  std::vector<std::string> lines;
  std::string arguments;
  for (const FieldChoice& field : summary.fields)
    arguments += (arguments.empty() ? "" : " ") + fieldArgument(field);
  lines.push_back("fields: " + arguments);
  if (summary.lengthsTo > 0)
    lines.push_back("their lengths come from " +
                    (summary.lengthsFrom == summary.lengthsTo
                         ? "line " + std::to_string(summary.lengthsTo)
                         : "lines " + std::to_string(summary.lengthsFrom) + " to " +
                               std::to_string(summary.lengthsTo)) +
                    " only: the reading stopped there, and the rest may need more");
  for (const std::string& rename : summary.renames) lines.push_back(rename);
  std::string read = std::string("read as ") + encodingName(summary.encoding) +
                     ", values separated by " + delimiterName(summary.delimiter);
  // A delimiter found in the first row is reported as found even if the row is also marked
  // ambiguous.
  if (summary.delimiterFound)
    read += " (found in the first row)";
  else if (summary.ambiguous)
    read +=
        " (the first row holds more than one of comma, semicolon, tab and bar: "
        "--delimiter chooses)";
  if (summary.comments > 0)
    read += "; " + counted(summary.comments, "comment line", "comment lines") +
            " (beginning with " + summary.comment + ") skipped";
  lines.push_back(read);
  if (summary.filled > 0)
    lines.push_back(counted(summary.filled, "row", "rows") + " (the first at line " +
                    std::to_string(summary.firstFilled) +
                    ") had fewer values than the fields take: the missing values are empty "
                    "(--fill)");
  if (summary.keyCharacters >= 0)
    lines.push_back("a sort of " + counted(summary.indexed, "record", "records") +
                    " takes key lengths adding up to at most " +
                    std::to_string(summary.keyCharacters));
  return lines;
}

}  // namespace vellumo::frontend
