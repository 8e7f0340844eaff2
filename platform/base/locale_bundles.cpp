#include "base/locale_bundles.h"

#include <unicode/ures.h>
#include <unicode/ustring.h>

#include <string_view>

namespace corv {
namespace {

constexpr int kLongestChain = 16;

// An invariant-character string of a bundle's own ("%%Parent", "%%ALIAS"); empty if none.
std::string own_text(UResourceBundle* bundle, const char* key) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  const UChar* text = ures_getStringByKey(bundle, key, &length, &status);
  if (U_FAILURE(status) || length <= 0) return {};
  std::string out(static_cast<size_t>(length), '\0');
  u_UCharsToChars(text, out.data(), length);
  return out;
}

std::u16string string_of(UResourceBundle* item) {
  UErrorCode status = U_ZERO_ERROR;
  // A pattern may come as an array of the pattern and its overrides.
  UResourceBundle* first = nullptr;
  if (ures_getType(item) == URES_ARRAY) {
    first = ures_getByIndex(item, 0, nullptr, &status);
    item = first;
  }
  int32_t length = 0;
  const UChar* text = U_SUCCESS(status) ? ures_getString(item, &length, &status) : nullptr;
  std::u16string out;
  if (U_SUCCESS(status) && text != nullptr) out.assign(text, text + length);
  ures_close(first);
  return out;
}

}  // namespace

LocaleBundles::LocaleBundles(std::string name) {
  // Each bundle names its parent ("%%Parent") or has the one its name gives when cut at the
  // last '_'; a bundle that only redirects ("%%ALIAS": sr_RS to sr_Cyrl_RS) is followed.
  for (int step = 0; step < kLongestChain && !name.empty(); ++step) {
    UErrorCode status = U_ZERO_ERROR;
    UResourceBundle* bundle = ures_openDirect(nullptr, name.c_str(), &status);
    if (U_FAILURE(status)) {
      ures_close(bundle);
      bundle = nullptr;
    }
    std::string parent;
    if (bundle != nullptr) {
      std::string alias = own_text(bundle, "%%ALIAS");
      if (!alias.empty()) {
        ures_close(bundle);
        name = alias;
        continue;
      }
      chain_.push_back(bundle);
      parent = own_text(bundle, "%%Parent");
    }
    if (name == "root") break;
    if (parent.empty()) {
      size_t cut = name.rfind('_');
      parent = cut == std::string::npos ? "root" : name.substr(0, cut);
    }
    name = parent;
  }
}

LocaleBundles::~LocaleBundles() {
  for (UResourceBundle* bundle : chain_) ures_close(bundle);
}

std::vector<std::u16string> LocaleBundles::strings(const std::vector<const char*>& path,
                                                   bool with_root) const {
  for (size_t i = 0; i < chain_.size(); ++i) {
    if (!with_root && i + 1 == chain_.size()) break;
    UErrorCode status = U_ZERO_ERROR;
    UResourceBundle* item = ures_getByKey(chain_[i], path[0], nullptr, &status);
    for (size_t k = 1; k < path.size() && U_SUCCESS(status); ++k) {
      item = ures_getByKey(item, path[k], item, &status);
    }
    std::vector<std::u16string> out;
    if (U_SUCCESS(status)) {
      int32_t count = ures_getSize(item);
      for (int32_t index = 0; index < count; ++index) {
        UErrorCode item_status = U_ZERO_ERROR;
        UResourceBundle* element = ures_getByIndex(item, index, nullptr, &item_status);
        out.push_back(U_SUCCESS(item_status) ? string_of(element) : std::u16string());
        ures_close(element);
      }
    }
    ures_close(item);
    if (U_SUCCESS(status)) return out;
  }
  return {};
}

std::vector<std::u16string> LocaleBundles::names(const char* kind, const char* context,
                                                 const char* width) const {
  // Where a locale lacks a form, root points to another: stand-alone to format, and
  // abbreviated format names to the wide ones. Only then do root's own names count.
  std::string_view context_now = context;
  std::string_view width_now = width;
  for (;;) {
    std::vector<std::u16string> found =
        strings({"calendar", "gregorian", kind, context_now.data(), width_now.data()}, false);
    if (!found.empty()) return found;
    if (context_now == "stand-alone")
      context_now = "format";
    else if (width_now == "abbreviated")
      width_now = "wide";
    else
      break;
  }
  return strings({"calendar", "gregorian", kind, context, width}, true);
}

std::vector<std::u16string> LocaleBundles::time_markers() const {
  std::vector<std::u16string> found = strings({"calendar", "gregorian", "AmPmMarkers"}, false);
  if (found.empty()) found = strings({"calendar", "gregorian", "AmPmMarkersAbbr"}, false);
  if (found.empty()) found = strings({"calendar", "gregorian", "AmPmMarkers"}, true);
  return found;
}

std::vector<std::u16string> LocaleBundles::patterns() const {
  return strings({"calendar", "gregorian", "DateTimePatterns"}, true);
}

}  // namespace corv
