// The application's command handler: one table of the program's commands, each with its arm.
//
// Contract for an arm (`void invoke_x(fw::CommandCall& call)`):
// - it reads the command's arguments in the order of its row, with fw::read_*_argument or
//   fw::read_record_argument, and answers the first refusal as it comes (see `refused` in
//   lib/answer.h);
// - it then runs the body and answers exactly once through call.responder (lib/answer.h turns a
//   Result into the success JSON or the error text);
// - where it runs is its row's: a Ui row inside dispatch_command on the UI thread (window, event and
//   platform commands, which must not wait for anything); every other row has the call moved off
//   that thread before the arm runs, so the arm may block: Blocking rows (print server, fonts, print
//   jobs) on the blocking pool, InOrder rows (the label store) one after the other in the order the
//   calls arrived, Task rows as a task of their own.
// A command joins by adding one row to the table in dispatcher.cpp and its arm in a file of its
// own (declared in that file's header). Names not in the table answer "Command {name} not found".
#pragma once

#include <span>
#include <string_view>

#include "framework/command.h"

namespace tiklon::lib {

enum class Runs { Ui, Blocking, InOrder, Task };

using CommandArm = void (*)(fw::CommandCall& call);

struct CommandRow {
    std::string_view name;
    Runs runs;
    CommandArm arm;
};

// The program's commands, each once: the table dispatch_command looks a name up in.
std::span<const CommandRow> command_table();

// True when the name is the program's: the call is answered, or handed to a task that answers it.
// False otherwise; the framework then rejects the call with "Command {name} not found".
bool dispatch_command(fw::CommandCall& call);

}  // namespace tiklon::lib
