// The program's calls into a DLL go through its import address table: one
// slot per imported function, which the stand-in, living in the same
// process, may point at a function of its own to make those calls fail on
// demand. Only the program's (the process's .exe) slots are changed; the
// stand-in's own calls go through its own imports.
#pragma once

namespace standin {

// Points the program's import of `function` (by name) from `dll` at
// `replacement`, after setting `original` to what it pointed at (the
// program's other threads may call the replacement at once); false, and
// nothing changed, when the program has no such import.
bool redirectImport(const char* dll, const char* function, void* replacement, void*& original);

}  // namespace standin
