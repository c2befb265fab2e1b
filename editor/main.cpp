// Quarvel, the stand-alone track editor.
#include "editor/startup.h"

int main() { return quarvel::startup::run(quarvel::startup::findconfigfolder, true); }
