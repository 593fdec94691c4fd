#include <cstdlib>

#include "support/environment.h"

namespace Packlead::Testing {

// The C runtime's own copy of the environment, which getenv reads; an empty value removes the
// variable.
void set_environment(const std::string& name, const std::string& value) { ::_putenv_s(name.c_str(), value.c_str()); }

void unset_environment(const std::string& name) { ::_putenv_s(name.c_str(), ""); }

}  // namespace Packlead::Testing
