// What kind of processor exception a WebAssembly trap stands for, in the
// numbering of the program's export bocal_processor_exception(kind):
// 0 access violation, 1 illegal instruction, 2 stack overflow.
// A trap ends the instance, so the host that ran it (the node launcher, the
// page) asks the program to write its own report, then ends with status 240.

export const ACCESS_VIOLATION = 0;
export const ILLEGAL_INSTRUCTION = 1;
export const STACK_OVERFLOW = 2;

// The status a run ends with after a processor exception.
export const PROCESSOR_EXCEPTION_STATUS = 240;

// Returns the kind for an error thrown out of the module, or null when the
// error is not a trap (a host error, the host's own exit signal).
export function trapKind(error) {
  // The engine's call stack overflowing surfaces as a RangeError, not as a
  // WebAssembly.RuntimeError.
  if (error instanceof RangeError && /call stack/i.test(String(error.message))) {
    return STACK_OVERFLOW;
  }
  if (typeof WebAssembly !== 'undefined' && error instanceof WebAssembly.RuntimeError) {
    return /unreachable/i.test(String(error.message)) ? ILLEGAL_INSTRUCTION : ACCESS_VIOLATION;
  }
  return null;
}
