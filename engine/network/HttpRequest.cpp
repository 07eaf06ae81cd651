/*
 * Keeps a request's body and its member callback, releasing the retained target when the request
 * goes.
 */
#include "engine/network/HttpRequest.h"

namespace engine {
namespace network {

HttpRequest::~HttpRequest()
{
    if (target_ != nullptr) {
        target_->release();
    }
}

void HttpRequest::setRequestData(const char* buffer, size_t length)
{
    // A null buffer leaves the body empty, whatever length says.
    requestData_.assign(buffer, buffer + (buffer == nullptr ? 0 : length));
}

void HttpRequest::setResponseCallback(Ref* target, SEL_HttpResponse selector)
{
    assignRetained(target_, target);
    selector_ = selector;
}

}  // namespace network
}  // namespace engine
