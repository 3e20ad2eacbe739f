#include "core/notes/lsp/links_fixture_test.h"
