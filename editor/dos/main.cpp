// Quarvel's DOS build: the same editor, its configuration found along the
// PATH, and no window caption.
#include "editor/dos/pathsearch.h"
#include "editor/startup.h"

int main() { return quarvel::startup::run(quarvel::dos::findconfigfolder, false); }
