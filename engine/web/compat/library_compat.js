// The browser's side of engine/web/compat/LibcxxGaps.h: a decimal number's
// text (ASCII) read by the browser, whose reading of a number is correctly
// rounded as strtod's is, instead of the C library's strtod and its software
// long double arithmetic.
/* global mergeInto, LibraryManager, HEAPU8 */
mergeInto(LibraryManager.library, {
  rb_compat_read_decimal: function (text, length) {
    return Number(String.fromCharCode.apply(null, HEAPU8.subarray(text, text + length)));
  },
});
