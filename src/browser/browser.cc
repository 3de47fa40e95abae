#include "browser/browser.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/field_rules.h"
#include "base/run_tables.h"
#include "browser/browsed_database.h"
#include "browser/browser_screen.h"
#include "browser/find_text.h"
#include "browser/list_view.h"
#include "browser/prompt_line.h"
#include "browser/question.h"
#include "browser/record_form.h"
#include "dbfiles/sort_answers.h"
#include "frontend/counted.h"
#include "frontend/front_end_error.h"
#include "frontend/key_room.h"

namespace vellumo::browser {

namespace {

constexpr size_t LONGEST_ANSWER = 40;
// The question for the order a change keeps, and the longest answer: ten sort fields of the
// longest names, each quoted, with their key lengths.
constexpr const char* ORDER_PROMPT = "Order to keep (as vellumo sort takes it): ";
constexpr size_t LONGEST_ORDER = 700;

using platform::CTRL_C;
using platform::isCharacter;
using platform::isExtended;

// The screen shown and the keys read, one loop for all: the list, or over it a form, a line
// being answered, a question, the page of keys, or a stopped sort's last screen. Each of
// those is a model that takes a key; Ctrl-C, a change of the window's size and a paste are
// handled here, once.
class Browser {
 public:
  Browser(platform::Terminal& terminal, platform::Keyboard& keyboard, platform::Disk& disk,
          SortModule& sorter, BrowsedDatabase database)
      : terminal_(terminal),
        keyboard_(keyboard),
        disk_(disk),
        sorter_(sorter),
        database_(std::move(database)),
        shownName_(frontend::shownDatabaseName(disk, database_.db.name)) {
    fitView();
    message_ = startNote();
  }

  BrowseEnd run() {
    fitToWindow(message_);
    for (;;) {
      const platform::Key key = readKey();
      if (isCharacter(key, CTRL_C)) return end(true);
      if (!take(key)) return end(false);
    }
  }

 private:
  // What asked a line on the message line, and so takes its answer.
  enum class Asking { find, goTo, order };
  // What asked a question, and so acts on its yes.
  enum class Questioning { remove, sort };

  struct OpenForm {
    RecordForm form;
    int record;
    bool adding;
    std::string text;  // the record's text as it was, empty for a new one
  };

  // A change waiting for the order to keep the index in, asked for since none is recorded.
  struct WaitingChange {
    RecordChange change;
    std::string kept;  // what stays when no order is given
    int indexed;       // the records the index holds after the change
  };

  // The sort whose module stopped, its last screen still shown until a key.
  struct StoppedSort {
    SortRun run;
    int record;
    std::optional<std::string> indexBefore;
  };

  // The next key, the screen shown first (and again after each change of the window's size);
  // over a stopped sort's screen nothing is shown.
  platform::Key readKey() {
    for (;;) {
      if (!stopped_) terminal_.show(screen());
      platform::Key key = keyboard_.next();
      if (!isExtended(key, platform::SCAN_WINDOW_SIZE)) return key;
    }
  }

  platform::ScreenImage screen() {
    if (form_) return formImage(size(), shownName_, form_->record, form_->adding, form_->form);
    if (keysShown_) return keysImage(size(), keyRoomText(true));
    if (line_) {
      const PromptLine::Shown shown = line_->shown(size().columns);
      platform::ScreenImage image = listScreen(shown.line, PROMPT_KEYS);
      image.cursorRow = static_cast<int>(image.rows.size()) -
                        static_cast<int>(messageRows(shown.line, image.width).size());
      image.cursorColumn = shown.cursorColumn;
      image.cursorShown = true;
      return image;
    }
    if (question_)
      return listScreen(question_->text(), questioning_ == Questioning::remove
                                               ? DELETE_QUESTION_KEYS
                                               : SORT_QUESTION_KEYS);
    return listScreen(message_);
  }

  // Hands the key to what is shown; false when it leaves the browser (q in the list).
  bool take(const platform::Key& key) {
    if (stopped_) {
      if (!platform::isPaste(key)) sortStopped();
    } else if (keysShown_) {
      if (!platform::isPaste(key)) keysShown_ = false;
    } else if (form_) {
      takeInForm(key);
    } else if (line_) {
      takeInLine(key);
    } else if (question_) {
      takeInQuestion(key);
    } else {
      return takeInList(key);
    }
    return true;
  }

  bool takeInList(const platform::Key& key) {
    message_.clear();
    if (const std::optional<Move> step = moveOf(key)) {
      move(view_, *step);
    } else if (isCharacter(key, 'q')) {
      return false;
    } else if (isCharacter(key, 's')) {
      askToSort();
    } else if (isCharacter(key, platform::KEY_ENTER)) {
      if (database_.rows.empty()) {
        message_ = "there is no record to edit: a adds one";
      } else if (mayChange(ChangeKind::edit)) {
        openForm(cursorRecord(), false);
      }
    } else if (isCharacter(key, 'a')) {
      if (mayChange(ChangeKind::add))
        openForm(static_cast<int>(database_.db.records.size()) + 1, true);
    } else if (isCharacter(key, 'd')) {
      if (database_.rows.empty()) {
        message_ = "there is no record to delete";
      } else if (mayChange(ChangeKind::remove)) {
        ask(Questioning::remove,
            Question("Delete record " + std::to_string(cursorRecord()) + "? (y/n)",
                     {platform::Key(1, 'y'), platform::Key(1, 'Y')}, {}, true));
      }
    } else if (isCharacter(key, '/')) {
      ask(Asking::find, "Find: ");
    } else if (isCharacter(key, 'n')) {
      if (findText_.empty()) {
        message_ = "nothing to find yet: / asks for a text";
      } else {
        findNext();
      }
    } else if (isCharacter(key, 'g')) {
      ask(Asking::goTo, "Go to record: ");
    } else if (isCharacter(key, '?')) {
      keysShown_ = true;
    } else if (platform::isPaste(key)) {
      message_ = "a paste does nothing here: it goes into the form's fields and the questions";
    } else {
      message_ = "that key does nothing here: ? shows the keys";
    }
    return true;
  }

  // A change that would be refused whatever is typed for it is refused before anything is
  // typed or asked: the line says why.
  bool mayChange(ChangeKind kind) {
    message_ = database_.refusalOf(kind);
    return message_.empty();
  }

  void ask(Asking asking, const std::string& prompt) {
    asking_ = asking;
    line_.emplace(prompt, "", LONGEST_ANSWER);
  }

  void ask(Questioning questioning, Question question) {
    questioning_ = questioning;
    question_.emplace(std::move(question));
  }

  void takeInLine(const platform::Key& key) {
    const PromptResult result = line_->press(key);
    if (result == PromptResult::editing) return;
    if (asking_ == Asking::order) {
      takeOrder(result);
      return;
    }
    const std::string answer = result == PromptResult::take ? line_->text() : "";
    line_.reset();
    if (answer.empty()) return;
    switch (asking_) {
      case Asking::order:
        break;
      case Asking::find:
        findText_ = answer;
        findNext();
        break;
      case Asking::goTo:
        goToAnswer(answer);
        break;
    }
  }

  void takeInQuestion(const platform::Key& key) {
    const Answer answer = question_->press(key);
    if (answer == Answer::waiting) return;
    question_.reset();
    switch (questioning_) {
      case Questioning::remove: {
        const int record = cursorRecord();
        if (answer == Answer::yes) {
          makeChange({ChangeKind::remove, record, {}},
                     "record " + std::to_string(record) + " not deleted");
        } else {
          message_ = "record " + std::to_string(record) + " not deleted";
        }
        break;
      }
      case Questioning::sort:
        if (answer == Answer::yes) {
          runSort();
        } else {
          message_ = "not sorted";
        }
        break;
    }
  }

  void openForm(int record, bool adding) {
    std::string text =
        adding ? std::string() : std::string(database_.db.records[static_cast<size_t>(record - 1)]);
    form_.emplace(OpenForm{RecordForm(database_.db.fields, text), record, adding, text});
  }

  void takeInForm(const platform::Key& key) {
    const FormResult result = form_->form.press(key);
    if (result == FormResult::editing) return;
    const OpenForm open = std::move(*form_);
    form_.reset();
    const std::string unchanged = "record " + std::to_string(open.record) + " unchanged";
    if (result != FormResult::save) {
      message_ = open.adding ? "no record added" : unchanged;
    } else if (!open.adding && open.form.recordText() == open.text) {
      message_ = unchanged;
    } else {
      makeChange(
          {open.adding ? ChangeKind::add : ChangeKind::edit, open.record, open.form.recordText()},
          open.adding ? "no record added" : unchanged);
    }
  }

  // Makes the change; where the index is to be rebuilt and no order is recorded for it, first
  // asks for the order to keep, starting from the one worked out from the index.
  void makeChange(const RecordChange& change, const std::string& kept) {
    if (!database_.asksOrder()) {
      made(changeDatabase(disk_, database_, change));
      return;
    }
    waiting_ = WaitingChange{change, kept, database_.indexedAfter(change.kind)};
    const std::string start = database_.orderQuestion(waiting_->indexed);
    asking_ = Asking::order;
    line_.emplace(ORDER_PROMPT, start, std::max(LONGEST_ORDER, start.size()));
  }

  // The answer for the order: taken only as `vellumo sort` takes it, else said after the line,
  // which stays; Esc leaves the change unmade.
  void takeOrder(PromptResult result) {
    if (result == PromptResult::take) {
      BatchAnswers order;
      try {
        order = database_.takeTypedOrder(line_->text(), waiting_->indexed);
      } catch (const frontend::FrontEndError& error) {
        line_->refuse(error.line);
        return;
      }
      line_.reset();
      const RecordChange change = waiting_->change;
      waiting_.reset();
      made(changeDatabase(disk_, database_, change, order));
      return;
    }
    message_ = "no order given to keep the index in: " + waiting_->kept;
    line_.reset();
    waiting_.reset();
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

  // The list with `message` on the message line and `keys` on the key line.
  platform::ScreenImage listScreen(const std::string& message, const char* keys = LIST_KEYS) {
    const ScreenSize layout = fitToWindow(message);
    return listImage({layout, statusLine(layout.columns), &database_.db.fields,
                      &database_.db.records, &database_.rows, &view_, message, keys});
  }

  BrowseEnd end(bool ctrlC) {
    BrowseEnd ending{ctrlC, cursorRecord()};
    showBlank(terminal_);
    return ending;
  }

  // The cursor counts rows from 0, while rows holds record numbers in listed order: with rows 3,
  // 1, 2 and the cursor at 0 the result is record 3.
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

  // Searches the rows one by one for the record number; a record that is not listed leaves the
  // cursor where it is.
  void goToRecord(int record) {
    const auto at = std::find(database_.rows.begin(), database_.rows.end(), record);
    if (at != database_.rows.end()) goToRow(view_, static_cast<int>(at - database_.rows.begin()));
  }

  std::string startNote() const {
    const int total = static_cast<int>(database_.db.records.size());
    if (total > MAX_RECORDS) return "* " + frontend::unindexedNote(total);
    if (database_.check.noEntries || database_.check.missing)
      return shownName_ + " is not sorted yet: the records are in record order (s sorts)";
    if (!database_.sorted()) return database_.check.fault + ": record order (s sorts)";
    // Where no order file says anything, the status line alone says that the order shown is
    // worked out; an order file refused, or one for another index, is said.
    if (database_.asksOrder() && !database_.orderNote.empty())
      return database_.orderNote + ": the first change asks which order to keep";
    return {};
  }

  // Cut in the order's fields where it would be wider than `columns`: the index's state always
  // shows.
  std::string statusLine(int columns) const {
    const int total = static_cast<int>(database_.db.records.size());
    const std::string counts = shownName_ + ": " + frontend::counted(total, "record", "records") +
                               ", " + std::to_string(database_.check.entries) + " in the index; ";
    const std::string state = "; " + database_.indexText();
    const size_t used = counts.size() + state.size();
    const size_t width = static_cast<size_t>(columns);
    const size_t room = used < width ? width - used : 0;
    return counts + database_.orderText(room) + state;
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

  void goToAnswer(const std::string& answer) {
    const int total = static_cast<int>(database_.db.records.size());
    int record = 0;
    bool number = answer.size() <= 9;
    for (char c : answer) {
      number = number && c >= '0' && c <= '9';
      if (number) record = record * 10 + (c - '0');
    }
    if (!number || record < 1 || record > total) {
      message_ = "no record " + answer +
                 (total > 0 ? ": the records are 1 to " + std::to_string(total)
                            : ": there are no records");
      return;
    }
    goToRecord(record);
  }

  // The view is fitted before the cursor moves, because the change may have altered the number of
  // rows. An outcome without a record number leaves the cursor where fitView() put it.
  void made(const ChangeOutcome& outcome) {
    message_ = outcome.message;
    fitView();
    if (outcome.record > 0) goToRecord(outcome.record);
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

  // `s`: how many key characters fit, asked to go on; only Enter and Esc answer.
  void askToSort() {
    const frontend::Database& db = database_.db;
    const std::optional<int> room = keyRoom();
    if (room && *room < 1) {
      message_ = "a sort of " + frontend::counted(db.indexedCount(), "record", "records") + " of " +
                 frontend::counted(db.fields.fieldCount, "field", "fields") +
                 " does not fit in the sort's text store: use fewer or shorter fields";
      return;
    }
    ask(Questioning::sort, Question("Sort with the module's dialogue: " + keyRoomText(false) +
                                        ". Enter starts it, Esc goes back",
                                    {platform::Key(1, platform::KEY_ENTER)},
                                    {platform::Key(1, platform::KEY_ESCAPE)}, false));
  }

  // The module's dialogue while the browser waits; after a stop its last screen, the stop
  // line, stays until a key; then the files are read again.
  void runSort() {
    const int record = cursorRecord();
    std::optional<std::string> indexBefore = database_.indexBytes;
    terminal_.release();
    StoppedSort sort{sorter_.run(database_.db.name), record, std::move(indexBefore)};
    if (sort.run.ended == SortRun::Ended::stopped) {
      terminal_.takeKeysOnly();
      stopped_ = std::move(sort);
      return;
    }
    readAfterSort(sort);
  }

  void sortStopped() {
    const StoppedSort sort = std::move(*stopped_);
    stopped_.reset();
    readAfterSort(sort);
  }

  void readAfterSort(const StoppedSort& sort) {
    database_ = loadDatabase(disk_, database_.db.name);
    fitView();
    goToRecord(sort.record);
    message_ = sortedLine(sort.run, database_.indexBytes != sort.indexBefore);
  }

  platform::Terminal& terminal_;
  platform::Keyboard& keyboard_;
  platform::Disk& disk_;
  SortModule& sorter_;
  BrowsedDatabase database_;
  // The database as its header is named on disk, for the lines that name it.
  const std::string shownName_;
  ListView view_;
  std::string message_;
  std::string findText_;
  // What is shown over the list, at most one of them.
  std::optional<OpenForm> form_;
  std::optional<PromptLine> line_;
  Asking asking_ = Asking::find;
  std::optional<WaitingChange> waiting_;  // while the order is asked for
  std::optional<Question> question_;
  Questioning questioning_ = Questioning::remove;
  bool keysShown_ = false;
  std::optional<StoppedSort> stopped_;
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
  return browse(terminal, keyboard, disk, sorter, loadDatabase(disk, name));
}

BrowseEnd browse(platform::Terminal& terminal, platform::Keyboard& keyboard, platform::Disk& disk,
                 SortModule& sorter, BrowsedDatabase database) {
  Browser browser(terminal, keyboard, disk, sorter, std::move(database));
  return browser.run();
}

}  // namespace vellumo::browser
