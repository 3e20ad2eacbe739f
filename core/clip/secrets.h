// Patterns that mark clipboard text as secret-looking. How the clipboard
// classifier weighs them is its own affair; these only say whether a text has
// the shape. See core/proto/pattern.h for the matching rules.
//
//   bool secret = clip::JWT().Matches(t) || clip::OneTimeCode().Matches(t) ||
//                 clip::VendorToken().Matches(t);
#pragma once

#include "core/proto/pattern.h"

namespace quill::clip {

// A JSON Web Token in compact form, whole text: three base64url segments
// joined by dots. The first starts with "eyJ" (the encoding of '{"') and has
// at least 5 more characters, the second at least 5, the third may be empty.
const proto::Pattern& JWT();

// A one-time code, whole text: 6, 7 or 8 ASCII digits and nothing else.
const proto::Pattern& OneTimeCode();

// A vendor API token anywhere in the text, by the prefixes the vendors
// publish; the first alternative that matches at the leftmost position wins:
//   AWS access key id      AKIA + 16 upper-case letters or digits, whole word
//   GitHub token           ghp_ gho_ ghu_ ghs_ ghr_ + 30 or more letters or digits
//   GitHub fine-grained    github_pat_ + 30 or more letters, digits or _
//   secret API key         sk- + 20 or more letters, digits, _ or -
//   Slack token            xoxb- xoxa- xoxp- xoxr- xoxs- + 10 or more letters, digits or -
//   Google API key         AIza + 35 letters, digits, _ or -, whole word
//   GitLab access token    glpat- + 20 or more letters, digits, _ or -
// Each must start at a word boundary; only the AWS and Google keys must also
// end at one, the others match when more characters follow.
const proto::Pattern& VendorToken();

}  // namespace quill::clip
