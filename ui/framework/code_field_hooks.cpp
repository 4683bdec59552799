/*
 * One shared static holds the hooks, which start out null.
 */
#include "ui/framework/code_field_hooks.h"

CodeFieldHooks& TheCodeFieldHooks() {
  static CodeFieldHooks hooks;
  return hooks;
}
