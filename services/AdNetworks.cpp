/*
 * Turns ad-fill modes into text and back, and gives the secondary network's error codes printable
 * names. The functions keep no state, and the views they return point at string literals, so they
 * stay valid for the whole run.
 */
#include "services/AdNetworks.h"

namespace rb {

// Matching is exact and case-sensitive: "Fill" or an empty text gives nullopt, leaving the caller
// to decide. The words must stay equal to those in adFillName, or a printed name no longer parses
// back.
std::optional<AdFill> parseAdFill(std::string_view text) {
    if (text == "fill") {
        return AdFill::Fill;
    }
    if (text == "nofill") {
        return AdFill::NoFill;
    }
    if (text == "fail") {
        return AdFill::Fail;
    }
    return std::nullopt;
}

std::string_view adFillName(AdFill fill) {
    switch (fill) {
        case AdFill::Fill:
            return "fill";
        case AdFill::NoFill:
            return "nofill";
        case AdFill::Fail:
            return "fail";
    }
    // Reached only by a value outside the enumerators, for example one cast from an integer.
    return "?";
}

std::string_view errorName(SecondaryInitError e) {
    switch (e) {
        case SecondaryInitError::Internal:
            return "INTERNAL_ERROR";
        case SecondaryInitError::InvalidArgument:
            return "INVALID_ARGUMENT";
    }
    return "?";
}

std::string_view errorName(SecondaryLoadError e) {
    switch (e) {
        case SecondaryLoadError::NotInitialized:
            return "NOT_INITIALIZED";
        case SecondaryLoadError::NoFill:
            return "NO_FILL";
        case SecondaryLoadError::Network:
            return "NETWORK_ERROR";
        case SecondaryLoadError::InvalidArgument:
            return "INVALID_ARGUMENT";
    }
    return "?";
}

std::string_view errorName(SecondaryShowError e) {
    switch (e) {
        case SecondaryShowError::NotInitialized:
            return "NOT_INITIALIZED";
        case SecondaryShowError::NotReady:
            return "NOT_READY";
        case SecondaryShowError::AlreadyShowing:
            return "ALREADY_SHOWING";
        case SecondaryShowError::InvalidArgument:
            return "INVALID_ARGUMENT";
    }
    return "?";
}

}  // namespace rb
