// An order as the front end records and shows it: the sort fields, each named as the header
// has it with its key length as given, and the direction (a BatchAnswers as checkBatchAnswers
// returns it). Its texts:
//   words  GRP:1 NAME:4 A    the arguments of `vellumo sort NAME` that give it
//   line   GRP:1 NAME:4 A    the words on one line as a shell takes them: a word holding a
//                            blank or a quotation mark in single quotes ('MY NAME:4'), a
//                            single quotation mark inside them as '"'"'
//   text   GRP:1, NAME:4 ascending    for the status line and the sort's summary
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbfiles/sort_answers.h"

namespace vellumo::frontend {

std::vector<std::string> orderWords(const BatchAnswers& order);
std::string orderLine(const BatchAnswers& order);
// The words of a line in that form: split at blanks, a part in single or double quotation
// marks taken as it stands, parts side by side joined into one word. Nothing when a quotation
// mark is not closed.
std::optional<std::vector<std::string>> splitOrderLine(std::string_view line);

// "record order" (or "reverse record order") for an order of no field.
std::string orderText(const BatchAnswers& order);
// The same in at most `room` characters where it can be: the sort fields from the last on
// give way to ", ..." (then "..." alone); the direction always stays.
std::string orderText(const BatchAnswers& order, size_t room);

}  // namespace vellumo::frontend
