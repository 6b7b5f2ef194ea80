#pragma once
// The component with which the validation retrieves a web page (the internet transfer control).

#include <cstdint>
#include <string>

class UrlFetcher {
 public:
  virtual ~UrlFetcher() = default;
  // The page at the URL as a string; raises platform::Error when the retrieval fails.
  virtual std::string OpenURL(const std::string& url, std::int16_t dataType) = 0;
};
