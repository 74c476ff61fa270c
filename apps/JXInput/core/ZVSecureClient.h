// Whether a client is a secure one: a password or PIN field (the framework
// marks it), or the login window and the security agent. Every part of the
// input method that could show, keep, count or send what is typed asks
// this one question before it takes a key.
#pragma once

class IMKTextClient;

bool ZVIsSecureClient(const IMKTextClient& client);
