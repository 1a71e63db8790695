// The interface every record implements: its name and the three operations of the tagged
// byte layout.
#pragma once

#include <cstdint>
#include <string_view>

#include "records/byte_io.h"

namespace VantorLib::Order {

class IBinaryMarshaller {
public:
    virtual ~IBinaryMarshaller() = default;

    // Dotted name of the record type; the part after the last "." is its element name.
    virtual std::string_view QualifiedName() const = 0;
    // Appends the record body, end marker included.
    virtual void Marshal(ByteWriter& writer) const = 0;
    // Fills a freshly constructed record; true when the body was read to its end marker.
    // On false the fields read so far keep their values.
    virtual bool Unmarshal(ByteReader& reader) = 0;
    // Exactly the number of bytes Marshal writes (saturated at the int32 maximum).
    virtual std::int32_t Length() const = 0;

    friend bool operator==(const IBinaryMarshaller&, const IBinaryMarshaller&) = default;

protected:
    IBinaryMarshaller() = default;
    IBinaryMarshaller(const IBinaryMarshaller&) = default;
    IBinaryMarshaller& operator=(const IBinaryMarshaller&) = default;
};

}  // namespace VantorLib::Order
