#include "browser/browser.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "base/field_rules.h"
#include "base/run_tables.h"
#include "browser/browsed_database.h"
#include "browser/browser_screen.h"
#include "browser/find_text.h"
#include "browser/list_view.h"
#include "browser/prompt_line.h"
#include "browser/record_form.h"
#include "frontend/counted.h"
#include "frontend/key_room.h"

namespace vellumo::browser {

namespace {

constexpr size_t LONGEST_ANSWER = 40;

using platform::CTRL_C;
using platform::isCharacter;
using platform::isExtended;

class Browser {
 public:
  Browser(platform::Terminal& terminal, platform::Keyboard& keyboard, platform::Disk& disk,
          SortModule& sorter, const std::string& name)
      : terminal_(terminal),
        keyboard_(keyboard),
        disk_(disk),
        sorter_(sorter),
        database_(loadDatabase(disk, name)) {
    fitView();
    message_ = startNote();
  }

  BrowseEnd run() {
    fitToWindow(message_);
    for (;;) {
      const platform::Key key = readKey([&] { return listScreen(message_); });
      message_.clear();
      if (const std::optional<Move> step = moveOf(key)) {
        move(view_, *step);
      } else if (isCharacter(key, 'q')) {
        return end(false);
      } else if (isCharacter(key, CTRL_C)) {
        return end(true);
      } else if (isCharacter(key, 's')) {
        if (!sort()) return end(true);
      } else if (isCharacter(key, platform::KEY_ENTER)) {
        if (database_.rows.empty()) {
          message_ = "there is no record to edit: a adds one";
        } else if (!editRecord(cursorRecord(), false)) {
          return end(true);
        }
      } else if (isCharacter(key, 'a')) {
        if (!editRecord(static_cast<int>(database_.db.records.size()) + 1, true)) return end(true);
      } else if (isCharacter(key, 'd')) {
        if (!deleteRecord()) return end(true);
      } else if (isCharacter(key, '/')) {
        const std::optional<std::string> text = ask("Find: ");
        if (!text) return end(true);
        if (!text->empty()) {
          findText_ = *text;
          findNext();
        }
      } else if (isCharacter(key, 'n')) {
        if (findText_.empty()) {
          message_ = "nothing to find yet: / asks for a text";
        } else {
          findNext();
        }
      } else if (isCharacter(key, 'g')) {
        if (!goToAsked()) return end(true);
      } else if (isCharacter(key, '?')) {
        const platform::Key any =
            readKeyButPastes([&] { return keysImage(size(), keyRoomText(true)); });
        if (isCharacter(any, CTRL_C)) return end(true);
      } else if (platform::isPaste(key)) {
        message_ = "a paste does nothing here: it goes into the form's fields and the questions";
      } else {
        message_ = "that key does nothing here: ? shows the keys";
      }
    }
  }

 private:
  // Shows the screen that `screen` lays out for the window, again after each change of the
  // window's size, until a key comes.
  platform::Key readKey(const std::function<platform::ScreenImage()>& screen) {
    for (;;) {
      terminal_.show(screen());
      platform::Key key = keyboard_.next();
      if (!isExtended(key, platform::SCAN_WINDOW_SIZE)) return key;
    }
  }

  // The same for a screen that takes no text: a paste there is no key.
  platform::Key readKeyButPastes(const std::function<platform::ScreenImage()>& screen) {
    for (;;) {
      platform::Key key = readKey(screen);
      if (!platform::isPaste(key)) return key;
    }
  }

  ScreenSize size() const { return layoutSize(terminal_.windowSize()); }

  // The view fitted to the rows and columns the window leaves beside `message`.
  ScreenSize fitToWindow(const std::string& message) {
    const ScreenSize layout = size();
    view_.pageRows =
        listRows(layout, static_cast<int>(messageRows(message, layout.columns).size()));
    view_.shownColumns =
        layout.columns - prefixWidth(static_cast<int>(database_.db.records.size()));
    keepInside(view_);
    return layout;
  }

  // The list with `message` on the message line.
  platform::ScreenImage listScreen(const std::string& message) {
    const ScreenSize layout = fitToWindow(message);
    return listImage({layout, statusLine(layout.columns), &database_.db.fields,
                      &database_.db.records, &database_.rows, &view_, message});
  }

  BrowseEnd end(bool ctrlC) {
    BrowseEnd ending{ctrlC, cursorRecord()};
    showBlank(terminal_);
    return ending;
  }

  int cursorRecord() const {
    if (database_.rows.empty()) return 0;
    return database_.rows[static_cast<size_t>(view_.cursor)];
  }

  void fitView() {
    const FieldTable& fields = database_.db.fields;
    view_.rowCount = static_cast<int>(database_.rows.size());
    view_.lineWidth = static_cast<int>(namesLine(fields).size());
    view_.columnStops = fieldColumns(fields);
    keepInside(view_);
  }

  void goToRecord(int record) {
    const auto at = std::find(database_.rows.begin(), database_.rows.end(), record);
    if (at != database_.rows.end()) goToRow(view_, static_cast<int>(at - database_.rows.begin()));
  }

  std::string startNote() const {
    const int total = static_cast<int>(database_.db.records.size());
    if (total > MAX_RECORDS) return "* " + frontend::unindexedNote(total);
    if (database_.check.noEntries || database_.check.missing)
      return database_.db.name + " is not sorted yet: the records are in record order (s sorts)";
    if (!database_.sorted()) return database_.check.fault + ": record order (s sorts)";
    return {};
  }

  // Cut in the order's fields where it would be wider than `columns`: the index's state always
  // shows.
  std::string statusLine(int columns) const {
    const int total = static_cast<int>(database_.db.records.size());
    const std::string counts = database_.db.name + ": " +
                               frontend::counted(total, "record", "records") + ", " +
                               std::to_string(database_.check.entries) + " in the index; ";
    const std::string state = "; " + database_.indexText();
    const size_t used = counts.size() + state.size();
    const size_t width = static_cast<size_t>(columns);
    const size_t room = used < width ? width - used : 0;
    return counts + database_.orderText(room) + state;
  }

  // The answer typed on the message line after `prompt`; nothing for Ctrl-C, empty for Esc.
  // A key the answer cannot take is said after it, until the next key.
  std::optional<std::string> ask(const std::string& prompt) {
    PromptLine line(prompt, "", LONGEST_ANSWER);
    for (;;) {
      const PromptResult result = line.press(readKey([&] {
        const PromptLine::Shown shown = line.shown(size().columns);
        platform::ScreenImage image = listScreen(shown.line);
        image.cursorRow = static_cast<int>(image.rows.size()) -
                          static_cast<int>(messageRows(shown.line, image.width).size());
        image.cursorColumn = shown.cursorColumn;
        image.cursorShown = true;
        return image;
      }));
      switch (result) {
        case PromptResult::editing:
          break;
        case PromptResult::take:
          return line.text();
        case PromptResult::cancel:
          return std::string();
        case PromptResult::quit:
          return std::nullopt;
      }
    }
  }

  void findNext() {
    const std::optional<Found> found =
        findRow(database_.db.fields, database_.db.records, database_.rows, view_.cursor, findText_);
    if (!found) {
      message_ = "no record holds \"" + findText_ + "\"";
      return;
    }
    goToRow(view_, found->row);
    // The field that holds it comes into view: its column, to the next field's.
    const std::vector<int>& columns = view_.columnStops;
    const size_t field = static_cast<size_t>(found->field);
    showColumns(view_, columns[field - 1],
                field < columns.size() ? columns[field] - 1 : view_.lineWidth);
    message_ = "found \"" + findText_ + "\"" + (found->wrapped ? ", going round from the top" : "");
  }

  // False for Ctrl-C.
  bool goToAsked() {
    const std::optional<std::string> answer = ask("Go to record: ");
    if (!answer) return false;
    if (answer->empty()) return true;
    const int total = static_cast<int>(database_.db.records.size());
    int record = 0;
    bool number = answer->size() <= 9;
    for (char c : *answer) {
      number = number && c >= '0' && c <= '9';
      if (number) record = record * 10 + (c - '0');
    }
    if (!number || record < 1 || record > total) {
      message_ = "no record " + *answer +
                 (total > 0 ? ": the records are 1 to " + std::to_string(total)
                            : ": there are no records");
      return true;
    }
    goToRecord(record);
    return true;
  }

  void made(const ChangeOutcome& outcome) {
    message_ = outcome.message;
    fitView();
    if (outcome.record > 0) goToRecord(outcome.record);
  }

  // False for Ctrl-C.
  bool editRecord(int record, bool adding) {
    const std::string text =
        adding ? std::string() : database_.db.records[static_cast<size_t>(record - 1)];
    RecordForm form(database_.db.fields, text);
    for (;;) {
      switch (form.press(
          readKey([&] { return formImage(size(), database_.db.name, record, adding, form); }))) {
        case FormResult::editing:
          break;
        case FormResult::quit:
          return false;
        case FormResult::cancel:
          message_ = adding ? "no record added" : "record " + std::to_string(record) + " unchanged";
          return true;
        case FormResult::save:
          if (!adding && form.recordText() == text) {
            message_ = "record " + std::to_string(record) + " unchanged";
            return true;
          }
          made(changeDatabase(
              disk_, database_,
              {adding ? ChangeKind::add : ChangeKind::edit, record, form.recordText()}));
          return true;
      }
    }
  }

  // False for Ctrl-C.
  bool deleteRecord() {
    if (database_.rows.empty()) {
      message_ = "there is no record to delete";
      return true;
    }
    const int record = cursorRecord();
    const platform::Key key = readKeyButPastes(
        [&] { return listScreen("Delete record " + std::to_string(record) + "? (y/n)"); });
    if (isCharacter(key, CTRL_C)) return false;
    if (!isCharacter(key, 'y') && !isCharacter(key, 'Y')) {
      message_ = "record " + std::to_string(record) + " not deleted";
      return true;
    }
    made(changeDatabase(disk_, database_, {ChangeKind::remove, record, {}}));
    return true;
  }

  // The most characters the key lengths of a sort of this database may add up to in the
  // module's text store; nothing when every sort the dialogue takes fits (ten sort fields, each
  // of at most 99 characters and no longer than its field); below 1 when none fits.
  std::optional<int> keyRoom() const {
    const frontend::Database& db = database_.db;
    const frontend::KeyRoom room = frontend::keyRoom(
        db.fields, db.dataRecordLength, indexRecordLengthOf(db.fields), db.indexedCount());
    if (!room.entriesFit) return 0;
    int longest = 0;
    for (int k = 1; k <= db.fields.fieldCount; ++k)
      longest = std::max<int>(longest, std::min<int>(db.fields.fields[k].length, MAX_KEY_LENGTH));
    if (room.sliceCharacters() >= MAX_SORT_FIELDS * longest) return std::nullopt;
    return room.sliceCharacters();
  }

  // What keyRoom says, for the question of `s`, or `brief`ly for the page of keys.
  std::string keyRoomText(bool brief) const {
    const std::optional<int> room = keyRoom();
    if (!room) return brief ? "any key lengths fit" : "any key lengths fit the sort's text store";
    if (*room < 1) return "no sort fits the sort's text store";
    if (brief) return "key lengths adding up to " + std::to_string(*room) + " at most";
    return "the key lengths may add up to " + std::to_string(*room) + " for " +
           frontend::counted(database_.db.indexedCount(), "record", "records");
  }

  // `s`: how many key characters fit, asked to go on; then the module's dialogue while the
  // browser waits, the module's stop line kept until a key, and the files read again. False
  // for Ctrl-C.
  bool sort() {
    const frontend::Database& db = database_.db;
    const std::optional<int> room = keyRoom();
    if (room && *room < 1) {
      message_ = "a sort of " + frontend::counted(db.indexedCount(), "record", "records") + " of " +
                 frontend::counted(db.fields.fieldCount, "field", "fields") +
                 " does not fit in the sort's text store: use fewer or shorter fields";
      return true;
    }
    const std::string question = "Sort with the module's dialogue: " + keyRoomText(false) +
                                 ". Enter starts it, Esc goes back";
    for (;;) {
      const platform::Key key = readKeyButPastes([&] { return listScreen(question); });
      if (isCharacter(key, CTRL_C)) return false;
      if (isCharacter(key, platform::KEY_ESCAPE)) {
        message_ = "not sorted";
        return true;
      }
      if (isCharacter(key, platform::KEY_ENTER)) break;
    }
    const int record = cursorRecord();
    const std::optional<std::string> indexBefore = database_.indexBytes;
    terminal_.release();
    const SortRun run = sorter_.run(db.name);
    if (run.ended == SortRun::Ended::stopped) {
      // What the module showed last, its stop line, stays until a key.
      terminal_.takeKeysOnly();
      platform::Key key;
      do {
        key = keyboard_.next();
      } while (isExtended(key, platform::SCAN_WINDOW_SIZE) || platform::isPaste(key));
      if (isCharacter(key, CTRL_C)) return false;
    }
    database_ = loadDatabase(disk_, database_.db.name);
    fitView();
    goToRecord(record);
    message_ = sortedLine(run, database_.indexBytes != indexBefore);
    return true;
  }

  platform::Terminal& terminal_;
  platform::Keyboard& keyboard_;
  platform::Disk& disk_;
  SortModule& sorter_;
  BrowsedDatabase database_;
  ListView view_;
  std::string message_;
  std::string findText_;
};

}  // namespace

void showBlank(platform::Terminal& terminal) {
  terminal.show(blankImage(layoutSize(terminal.windowSize())));
}

std::string sortedLine(const SortRun& run, bool indexChanged) {
  switch (run.ended) {
    case SortRun::Ended::notStarted:
      return run.line;
    case SortRun::Ended::handedBack:
      return indexChanged ? "the sort rebuilt the index: the records are in its new order"
                          : "the sort rebuilt the index as it was";
    case SortRun::Ended::stopped:
      break;
  }
  std::string why = run.line.substr(0, run.line.find('\n'));
  if (why.empty())
    why = run.status > 128  ? "ended by signal " + std::to_string(run.status - 128)
          : run.status == 1 ? "on the stop line it showed"
                            : "with status " + std::to_string(run.status);
  return "the sort stopped (" + why + ")" +
         (indexChanged ? " after rebuilding the index: the records are in its new order"
                       : "; the index is as it was");
}

BrowseEnd browse(platform::Terminal& terminal, platform::Keyboard& keyboard, platform::Disk& disk,
                 SortModule& sorter, const std::string& name) {
  Browser browser(terminal, keyboard, disk, sorter, name);
  return browser.run();
}

}  // namespace vellumo::browser
