// The bounty tasks' definitions and list rules.
#pragma once

#include <string>

#include "rt/Value.h"

// The rows of the table "dailytask" by task id as text; a later row with the same id replaces an earlier
// one. The one instance (inst()) is built on first use; making a second one raises "s error".
class TaskConfigHelper {
 public:
  static TaskConfigHelper& inst();
  // Forgets the instance, so that the next inst() reads the table again.
  static void resetInstance();
  TaskConfigHelper();

  void init();
  // The row of that id, or null.
  rt::Value getTaskByid(const std::string& taskid) const;

 private:
  rt::Value _dict = rt::Value::object();
};

struct TaskLists {
  // A new list of the entries of list without the one task 21 nearest its end (loose comparison).
  static rt::Value withoutLast21(const rt::Value& list);
  // Walks list from its end and keeps each entry whose taskid no kept entry has (loosely): one entry per
  // id, the one that stood last, in reversed order. Entries that are no records are skipped.
  static rt::Value dedupe(const rt::Value& list);
};
