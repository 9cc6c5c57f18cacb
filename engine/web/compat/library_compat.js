// The browser's side of engine/web/compat/LibcxxGaps.h, instead of the C
// library's strtod (software long double arithmetic) and printf: a decimal
// number's text (ASCII) read by the browser, whose reading of a number is
// correctly rounded as strtod's is, and numbers written exactly from their
// binary mantissa and exponent in whole-number (BigInt) arithmetic.
/* global mergeInto, LibraryManager, HEAPU8 */
mergeInto(LibraryManager.library, {
  rb_compat_read_decimal: function (text, length) {
    return Number(String.fromCharCode.apply(null, HEAPU8.subarray(text, text + length)));
  },

  // A finite value of at least 0 as the desktop's std::to_chars writes it:
  // format is a std::chars_format (1 scientific, 2 fixed, 3 general) or 0 for
  // the plain form (fixed or scientific, whichever is shorter, fixed on a
  // tie); a precision below 0 asks for the fewest digits that read back as
  // the value (as a float when isFloat is set), the nearest to it among
  // those. Digits are rounded half to even on exact ties, as printf rounds.
  // The text goes to out when it has at most capacity characters; returns
  // its length.
  rb_compat_write_number: function (value, isFloat, format, precision, out, capacity) {
    var B = BigInt, one = B(1), two = B(2);
    var view = new DataView(new ArrayBuffer(8)), bits, m, e;
    if (isFloat) {
      view.setFloat32(0, value);
      bits = view.getUint32(0);
      m = B(bits & 0x7fffff);
      e = bits >>> 23;
    } else {
      view.setFloat64(0, value);
      bits = view.getUint32(0);
      m = (B(bits & 0xfffff) << B(32)) | B(view.getUint32(4));
      e = bits >>> 20;
    }
    // value = m * 2^e = M * 2^(e - 2); the next value below is nearer than the
    // next above where m is a power of two (above the smallest exponent).
    var nearerBelow = !m && e > 1;
    if (e) {
      m |= one << B(isFloat ? 23 : 52);
    } else {
      e = 1;
    }
    e -= isFloat ? 150 : 1075;
    var M = m * B(4);
    var pow = function (base, n) {
      return B(base) ** B(n > 0 ? n : 0);
    };
    // 10^k * 2^(e - 2) as a fraction [p, q].
    var scale = function (k) {
      return [pow(10, k) * pow(2, e - 2), pow(10, -k) * pow(2, 2 - e)];
    };
    // value * 10^k rounded down, or to the nearest (half to even).
    var scaled = function (k, nearest) {
      var s = scale(k), q = (M * s[0]) / s[1], twice = ((M * s[0]) % s[1]) * two;
      return nearest && (twice > s[1] || (twice == s[1] && q % two)) ? q + one : q;
    };
    // The power of ten of the first digit: value * 10^k rounded down has
    // x + k + 1 digits.
    var exponent = function () {
      var k = 20 - Math.floor(Math.log10(value));
      return scaled(k).toString().length - 1 - k;
    };
    var zeros = function (n) {
      return '0'.repeat(n > 0 ? n : 0);
    };
    // digits (the first at 10^x) laid out as fixed or scientific.
    var fixed = function (digits, x) {
      return x < 0 ? '0.' + zeros(-x - 1) + digits
          : digits.length > x + 1 ? digits.slice(0, x + 1) + '.' + digits.slice(x + 1) : digits;
    };
    var scientific = function (digits, x) {
      var a = x < 0 ? -x : x;
      return digits[0] + (digits[1] ? '.' + digits.slice(1) : '') + 'e' + (x < 0 ? '-' : '+') +
          (a < 10 ? '0' : '') + a;
    };
    var text, digits = '0', x = 0, n, k, c, s;
    if (precision >= 0 && format == 2) {
      text = scaled(precision, 1).toString();
      text = zeros(precision + 1 - text.length) + text;
      text = precision ? text.slice(0, -precision) + '.' + text.slice(-precision) : text;
    } else if (precision >= 0) {
      // n significant digits; printf's %g keeps at least one, and drops
      // trailing zeros.
      n = format == 1 ? precision + 1 : precision || 1;
      digits = zeros(n);
      if (value) {
        x = exponent();
        c = scaled(n - 1 - x, 1);
        if (c == pow(10, n)) {
          c /= B(10);
          ++x;
        }
        digits = c.toString();
      }
      if (format == 1) {
        text = scientific(digits, x);
      } else if (x < n && x >= -4) {
        text = fixed(digits, x).replace(/(\.\d*?)0+$/, '$1').replace(/\.$/, '');
      } else {
        text = scientific(digits.replace(/0+$/, ''), x);
      }
    } else {
      if (value) {
        // The texts that read back as value lie between the midpoints to
        // its neighbours (low and high, in units of 2^(e - 2)), the
        // midpoints themselves when m is even (reading rounds to even).
        var low = M - B(nearerBelow ? 1 : 2), high = M + two, even = !(m % two);
        // Whether c * 10^-k reads back as value.
        var within = function (c) {
          var a = c * s[1], b = low * s[0], d = high * s[0];
          return (a > b || (a == b && even)) && (a < d || (a == d && even));
        };
        x = exponent();
        for (n = 1; ; ++n) {
          k = n - 1 - x;
          s = scale(k);
          c = (M * s[0]) / s[1];
          var below = within(c), above = within(c + one);
          if (below || above) {
            if (below && above) {
              // Both: the nearer; on a tie, the even one.
              var mid = (c * two + one) * s[1], twice = M * two * s[0];
              above = mid < twice || (mid == twice && c % two);
            }
            digits = (above ? c + one : c).toString();
            x = digits.length - 1 - k;
            digits = digits.replace(/0+$/, '');
            break;
          }
        }
      }
      // A whole number is written in full in the fixed form, as printf does.
      var whole = x >= digits.length - 1 ? scaled(0).toString() : fixed(digits, x);
      text = scientific(digits, x);
      if (format == 2 || (format == 3 && x >= -4 && x < 6) ||
          (!format && whole.length <= text.length)) {
        text = whole;
      }
    }
    if (text.length <= capacity) {
      for (n = 0; n < text.length; ++n) {
        HEAPU8[out + n] = text.charCodeAt(n);
      }
    }
    return text.length;
  },
});
