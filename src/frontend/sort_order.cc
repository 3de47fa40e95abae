/*
 * Writes an order as words, as one line and as a text to show, and splits the one-line form back
 * into words. quoted and splitOrderLine must stay in step, since the order file is written with
 * the one and read with the other.
 */
#include "frontend/sort_order.h"

namespace vellumo::frontend {

namespace {

// A word as a shell gives it back: as it stands when nothing in it splits or quotes.
std::string quoted(const std::string& word) {
  // An empty word is quoted too, as it would otherwise vanish between the blanks.
  if (!word.empty() && word.find_first_of(" '\"") == std::string::npos) return word;
  std::string text = "'";
  for (char c : word) text += c == '\'' ? std::string("'\"'\"'") : std::string(1, c);
  return text + "'";
}

std::string directionText(bool ascending) { return ascending ? " ascending" : " descending"; }

}  // namespace

std::vector<std::string> orderWords(const BatchAnswers& order) {
  std::vector<std::string> words;
  for (const BatchAnswer& field : order.fields) words.push_back(field.name + ":" + field.keyLength);
  words.push_back(order.ascending ? "A" : "D");
  return words;
}

std::string orderLine(const BatchAnswers& order) {
  std::string line;
  for (const std::string& word : orderWords(order))
    line += (line.empty() ? "" : " ") + quoted(word);
  return line;
}

std::optional<std::vector<std::string>> splitOrderLine(std::string_view line) {
  std::vector<std::string> words;
  // Unset differs from empty: two blanks in a row add no word, while '' adds an empty one.
  std::optional<std::string> word;  // nothing between words
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ') {
      if (word) words.push_back(*word);
      word.reset();
      continue;
    }
    if (!word) word.emplace();
    if (c != '\'' && c != '"') {
      *word += c;
      continue;
    }
    const size_t close = line.find(c, i + 1);
    if (close == std::string_view::npos) return std::nullopt;
    *word += line.substr(i + 1, close - i - 1);
    // Goes on behind the closing mark with the word still open, so that parts side by side join:
    // 'O'"'"'NEIL:4' comes back as O'NEIL:4.
    i = close;
  }
  if (word) words.push_back(*word);
  return words;
}

std::string orderText(const BatchAnswers& order) {
  std::string text;
  for (const BatchAnswer& field : order.fields)
    text += (text.empty() ? "" : ", ") + field.name + ":" + field.keyLength;
  if (text.empty()) return order.ascending ? "record order" : "reverse record order";
  return text + directionText(order.ascending);
}

std::string orderText(const BatchAnswers& order, size_t room) {
  std::string whole = orderText(order);
  if (whole.size() <= room || order.fields.empty()) return whole;
  const std::string direction = directionText(order.ascending);
  // Stops at one field, since orderText would call an order of none "record order". For GRP:1,
  // NAME:4, CITY:6 ascending (31 characters) and a room of 25, keeping two fields takes 28, and
  // keeping one gives "GRP:1, ... ascending" with 20.
  for (size_t kept = order.fields.size() - 1; kept >= 1; --kept) {
    BatchAnswers first = order;
    first.fields.resize(kept);
    std::string text = orderText(first);
    text.insert(text.size() - direction.size(), ", ...");
    if (text.size() <= room) return text;
  }
  // Returned even when it is longer than room.
  return "..." + direction;
}

}  // namespace vellumo::frontend
