/*
 * Keeps the originating request alive: a non-null request is retained on construction and released
 * on destruction.
 */
#include "engine/network/HttpResponse.h"

#include "engine/network/HttpRequest.h"

namespace engine {
namespace network {

HttpResponse::HttpResponse(HttpRequest* request) : request_(request)
{
    if (request_ != nullptr) {
        request_->retain();
    }
}

HttpResponse::~HttpResponse()
{
    if (request_ != nullptr) {
        request_->release();
    }
}

}  // namespace network
}  // namespace engine
