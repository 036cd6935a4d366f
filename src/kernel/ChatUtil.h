// The word filter of chat messages, nicknames and signatures. The word list is a file of the bundle,
// "app:/asset/config/chatfilter.txt": entries separated by "|", used as pattern alternatives (the few
// entries with pattern characters act as patterns). It is compiled once, on first use.
#pragma once

#include <memory>
#include <string>

#include "rt/RegExp.h"

class ChatUtil {
 public:
  static constexpr const char* WORD_LIST = "app:/asset/config/chatfilter.txt";

  // Every match becomes "**", whatever its length; at each position the first entry of the list that
  // matches wins. When the matcher gives up part-way (an entry that backtracks without end on this
  // text), that is logged and the rest of the text, from where the search stopped, becomes "**".
  static std::string filter(const std::string& param1);
  // Compiles a word list now (instead of the bundle file). Empty entries are dropped. When the list
  // does not compile as a pattern, it is logged and every entry is taken literally instead.
  static void load(const std::string& wordList);
  // Forgets the compiled list; the next filter reads the bundle file again.
  static void reset();

 private:
  static std::unique_ptr<rt::RegExp>& reg();
};
