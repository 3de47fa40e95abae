// The sort dialogue's answers given as arguments (`vellumo sort NAME FIELD:KEYLENGTH... A|D`,
// the batch runner), and the rules they are taken by: parsed and checked as the dialogue
// would take them, and the SortSpec that the dialogue makes of them. The dialogue itself can
// be answered with them too (run/batch_answers.h). A refusal is a BatchRefusal, never a stop.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/exit_status.h"
#include "base/run_tables.h"

namespace vellumo {

// Arguments the dialogue would not take: one line saying why, for standard error.
struct BatchRefusal : CommandError {
  explicit BatchRefusal(std::string line) : CommandError(std::move(line), EXIT_BAD_ARGUMENTS) {}
};

// One sort field as typed: the name answer and the key-length answer.
struct BatchAnswer {
  std::string name;
  std::string keyLength;
};

struct BatchAnswers {
  std::vector<BatchAnswer> fields;
  bool ascending = true;
};

// `arguments`: 1 to 10 NAME:KEYLENGTH, then A or D (either case). A name answer is 1 to 12
// characters from ' ' to 'z', a key-length answer one or two digits, as their questions allow.
// `usage` is the line given when the count of arguments is wrong.
BatchAnswers parseBatchAnswers(const std::vector<std::string>& arguments, const std::string& usage);

// How a name answer chooses its field: exactly, as the dialogue does (the first field of that
// name); or, failing that, the one field whose name differs from it only in the case of its
// letters (none when two do).
enum class NameMatch { exact, anyCase };

// Checks that every answer names a field and gives a key length in range, so the dialogue
// takes each at the first try. Returns the answers as the dialogue takes them: each name as
// its field has it, each key length without leading zeros.
BatchAnswers checkBatchAnswers(const BatchAnswers& answers, const FieldTable& fields,
                               NameMatch match);

// The SortSpec that the dialogue fills for these answers, direction included.
// Requires: checkBatchAnswers(answers, fields, NameMatch::exact) takes them.
SortSpec sortSpecOf(const BatchAnswers& answers, const FieldTable& fields);

}  // namespace vellumo
