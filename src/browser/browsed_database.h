// The database the browser shows, read under the directory hold, and the changes it makes.
// A change is made only while the directory is held, and only to the files the browser read:
// the data file must still be the very file it read, unchanged (its identity, see
// platform::FileIdentity, tells without reading it again), and the header and the index, which
// are small, must still hold the bytes it read; a change by another program since (new
// records, another header, a sort in another order) is never overwritten (the browser reloads
// instead). The index is rebuilt at once in this process, in the order recorded for it
// (frontend/order_file.h) or, where none is, the order the user confirms when asked: the one
// entry the change moves is moved (browser/index_update.h), or where the index is not in that
// order the changed records are sorted again. The new data file, written from the file as read
// and the change (no copy of it is made), the index and the order file that records that order
// go into place as one replacement (see frontend::NewFiles), so the index describes the data
// again. Then nothing is read again: the browser knows what it wrote. An index with no entries
// yet, or none at all, is left so.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "browser/data_change.h"
#include "dbfiles/sort_answers.h"
#include "frontend/database.h"
#include "frontend/index_order.h"
#include "platform/disk.h"

namespace vellumo::browser {

struct BrowsedDatabase {
  frontend::Database db;
  frontend::IndexCheck check;
  // The records in the order the browser lists them: index order when the index checks,
  // else record order; then the records past MAX_RECORDS, which no index holds.
  std::vector<int> rows;
  // The order recorded for this very index, when the index checks and has entries.
  std::optional<BatchAnswers> recorded;
  // Why an order file there is records no order for this index ("P.ORD describes another
  // index ..."), or empty.
  std::string orderNote;
  // The order as the index reads, when it checks and has entries and none is recorded.
  std::optional<frontend::WorkedOutOrder> workedOut;
  // The index is known to be the one the recorded order gives of the records: this browser
  // made it so (a reading takes it only from the order file, and looks at it when it changes).
  bool madeInRecordedOrder = false;
  // The header and the index as read (nothing for a file that is not there): a rebuild in
  // this order must not undo another run's sort.
  std::optional<std::string> headerBytes;
  std::optional<std::string> indexBytes;

  bool sorted() const { return check.fault.empty(); }
  // A change rebuilds the index: it checks and has entries.
  bool rebuilds() const { return sorted() && !check.noEntries; }
  // A change rebuilds the index and no order is recorded for it: the user is asked for one.
  bool asksOrder() const { return rebuilds() && !recorded; }
  // What the status line says of the order: "GRP:1, NAME:4 ascending" as recorded,
  // "worked out: NAME:4 ascending", "record order", ...
  std::string orderText() const;
  // The same in at most `room` characters where it can be: the sort fields from the last on
  // give way to ", ..." (then "..." alone), the direction always stays.
  std::string orderText(size_t room) const;
  // What the status line says of the index: "index checks", "index does not check", ...
  std::string indexText() const;
  // The records the index holds after a change of this kind.
  int indexedAfter(ChangeKind kind) const;
  // What the question for the order starts with, as `vellumo sort` takes it: the order worked
  // out, its key lengths cut, where they must be, to what the text store holds for `indexed`
  // records; empty when none is worked out.
  std::string orderQuestion(int indexed) const;
  // The order typed in answer, checked as `vellumo sort NAME` checks it, for a change that
  // leaves `indexed` records in the index. Throws FrontEndError with the line that says why
  // not.
  BatchAnswers takeTypedOrder(const std::string& line, int indexed) const;
  // Why a change of this kind is refused whatever is typed or answered for it, so that the
  // browser says so before it opens a form or asks anything: the index does not check (it
  // could not be kept); the order recorded for it cannot be kept in the sort's text store for
  // the records the change leaves; with none recorded, no sort of them fits the store, so no
  // order could be given. Empty when the change may be made. changeDatabase refuses the same.
  std::string refusalOf(ChangeKind kind) const;
};

// Reads the database while the directory is held. Throws FrontEndError when it cannot be
// read.
BrowsedDatabase loadDatabase(platform::Disk& disk, const std::string& name);

struct ChangeOutcome {
  bool made = false;
  std::string message;  // for the browser's message line
  int record = 0;       // the record the cursor goes to: the one changed, or 0 for the same row
};

// Makes the change (see the file's comment); `database` is then what the files hold. A rebuild is
// made in `order` when one is given (the user's answer to the question), else in the order
// recorded, and refused when there is neither. A failed write leaves the old files and says so
// ("...; nothing was changed"), or, where the old files could not be put back, puts the new
// ones in place and says the change is made; only a disk that refuses both ways leaves the new
// data file or index alone in place, the message naming which, and `database` is then read
// again as the files stand.
ChangeOutcome changeDatabase(platform::Disk& disk, BrowsedDatabase& database,
                             const RecordChange& change,
                             const std::optional<BatchAnswers>& order = std::nullopt);

}  // namespace vellumo::browser
