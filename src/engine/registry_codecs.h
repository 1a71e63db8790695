// Field codecs and the TypeBuilder members; included by registry.h.
// (Filled in with the registry's implementation.)
#pragma once
